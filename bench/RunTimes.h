#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

// What the benches share: timing a step several times, the median of those times, and a sandbox
// for settings and Firebird's lock files inside the bench's own temporary folder.

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds of each of `runs` calls of step(i).
template <typename F>
std::vector<double> timeRuns(int runs, F step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return times;
}

// The user's settings and (unless the caller set FIREBIRD_LOCK) the engine's lock files go into
// the folder, so a bench touches nothing of the user's and runs as an ordinary user.
inline void sandboxSettingsAndLocks(const QTemporaryDir& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath("settings"));
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        QDir().mkpath(folder.filePath("locks"));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder.filePath("locks")));
    }
}
