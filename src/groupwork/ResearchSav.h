#pragma once

#include "groupwork/ResearchColumns.h"
#include "groupwork/SavFile.h"

// The research export as an SPSS table: the rows and values of the XLSX (one row per test), each
// column a variable of the same name with a Russian label, a display format and a measurement
// level. Sex is coded 1 "мужской", 2 "женский"; conclusion_key carries the stability levels
// 1-5 as value labels; reason_code (before reason) says why a test has no values (1) or no
// conclusion (2). The test date is an SPSS date and time. The table reads rows and texts while it
// is written: they must outlive it.
SavTable researchSavTable(const QVector<TSummaryRow>& rows, const TConclusionTexts& texts);

// The codes of sex and of reason_code.
inline constexpr int SavMale = 1;
inline constexpr int SavFemale = 2;
inline constexpr int SavNotCalculated = 1; // the test's answers could not be worked out
inline constexpr int SavNoConclusion = 2;  // worked out, but they give no stability level
