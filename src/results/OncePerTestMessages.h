#pragma once

#include <QSet>
#include <functional>

// The results window works each test out again on every change of the list, the detail box or
// the chart; what the calculator has to say about a test (its answers are empty, its data are
// damaged) is shown the first time only. Messages are forwarded to the reporter in force.
class TOncePerTestMessages {
public:
    // Runs work with the calculator's messages about testId shown only when none were shown
    // for that test before.
    void run(int testId, const std::function<void()>& work);

    // Forgets what was shown (e.g. after the test was edited).
    void forget(int testId) { m_shown.remove(testId); }

private:
    QSet<int> m_shown;
};
