#pragma once

#include "data/MainDataModule.h"
#include "support/RecordingReporter.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

// A connected data module on fresh files, with every message recorded.
class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.isValid()) << qPrintable(db.errorString()); }

    TMain_DataModule& dm() { return *Main_DataModule; }

    ScopedRecordingReporter reporter; // installed before connecting, removed after
    TestDatabase db;
};
