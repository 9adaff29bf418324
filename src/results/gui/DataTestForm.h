#pragma once

#include "data/Records.h"

// The test record dialog ("Данные тестирования"): date, time (to the second) and note of a
// stored test. True on OK with DateTest and Comments edited; on cancel the record is untouched.
// The database is not touched.
bool ShowDataTestForm(TTestData& ATestData);
