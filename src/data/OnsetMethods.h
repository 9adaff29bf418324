#pragma once

#include <QString>

// A test's onsets when the run's squares were timed two ways (some from the display's frames,
// some by the window system's reply), stored beside OnsetFromFrames and OnsetFromRoundTrip.
inline const QString OnsetMixed = QStringLiteral("mixed");
