#pragma once

// Raises the calling thread's scheduling priority for the lifetime of the object and puts the
// old one back afterwards, so that other programs' work delays the thread less (used while a
// reaction test runs). Best effort: where the system refuses (Linux without the right to raise
// priority), nothing changes.
class TRaisedPriority {
public:
    TRaisedPriority();
    ~TRaisedPriority();
    TRaisedPriority(const TRaisedPriority&) = delete;
    TRaisedPriority& operator=(const TRaisedPriority&) = delete;

    bool raised() const { return m_raised; }

private:
    bool m_raised = false;
    int m_previous = 0;
};
