#pragma once

#include "groupwork/ClassGlance.h"

#include <xlsxwriter.h>

// Adds the sheet "Итоги" to the workbook: the glance's tables one below the other, each with its
// title and a bold header; counts and measures as numbers (unrounded, shown rounded as the
// summary shows them; shares as per cent), no value as an empty cell. The caller holds the C
// numeric locale, as for the rest of the workbook. The first error, or LXW_NO_ERROR.
lxw_error writeClassGlanceSheet(lxw_workbook* book, const TClassGlance& glance);

inline const char* const ClassGlanceSheetName = "Итоги";
