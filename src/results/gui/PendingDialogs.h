#pragma once

// Stand-in for the test record dialog until the real one (ui/DataTestForm.h) is in the
// program; remove this file and PendingDialogs.cpp then, and include ui/DataTestForm.h instead.

#include "data/Records.h"

// The test record dialog ("Данные тестирования"): date, time and note of a stored test. True
// on OK with DateTest and Comments edited; on cancel the record is untouched.
bool ShowDataTestForm(TTestData& ATestData);
