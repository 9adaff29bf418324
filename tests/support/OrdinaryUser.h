#pragma once

// While alive, the test process reaches files as an ordinary account ("nobody") when it runs as
// root, so that a file's permissions are checked as they are for a psychologist's account (root
// reads a file of mode 000). Does nothing when the process is not root. Only file access changes:
// the real and saved ids stay root, so the destructor can go back.
class ScopedOrdinaryUser {
public:
    ScopedOrdinaryUser();
    ~ScopedOrdinaryUser();
    ScopedOrdinaryUser(const ScopedOrdinaryUser&) = delete;
    ScopedOrdinaryUser& operator=(const ScopedOrdinaryUser&) = delete;

private:
    bool m_switched = false;
};
