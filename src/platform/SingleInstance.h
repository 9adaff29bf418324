#pragma once

#include <QString>

// The single-instance guard: a per-user lock file in the user's runtime folder (QLockFile), on
// every system. A lock file left behind by a copy whose process no longer runs counts as stale and
// is taken over, so a crashed copy never blocks the next start.

// A copy of the text with every backslash replaced by an underscore: the guard's name as it goes
// into the lock file's name.
QString MakeMutexName(const QString& text);

// True when no other copy holds the guard of this name; the guard is then held until
// ReleaseOnlyOne() or the end of the process. False also when the guard cannot be created.
bool OnlyOne(const QString& name);

// Frees the guard taken by OnlyOne (called at program shutdown).
void ReleaseOnlyOne();

// The lock file used for a guard name (for tests and diagnostics).
QString singleInstanceLockPath(const QString& name);
