#pragma once

#include <QIcon>

// Pictures of the group actions, drawn in code like the main window's others.
QIcon groupSummaryIcon();
QIcon groupConclusionsIcon();
