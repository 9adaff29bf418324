#pragma once

#include <QString>
#include <clocale>

// Numbers that leave the program (spreadsheet cells, CSV, settings, SQL text) are written with a
// dot whatever the user's locale. Qt's own formatting is locale-free, but the C library's printf
// family follows LC_NUMERIC, which Qt sets from the environment when the application object is
// made: under ru_RU.UTF-8 a C library (libxlsxwriter) would write "305,2" into a number cell.

// Puts LC_NUMERIC back to "C". Called right after the application object is made, in every
// program of the project; the rest of the locale (character classes, messages) stays the user's.
void restoreCNumericLocale();

// True when the C library formats a real number with a dot on this thread right now.
bool cNumericFormattingHolds();

// Makes this thread's C library format numbers as in the "C" locale for the scope's lifetime,
// whatever the process locale is (uselocale: thread-local, the rest of the locale kept).
// Wrapped around every call into C code that prints numbers.
class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

    // False when the C formatting still does not hold (the caller refuses to write then).
    bool holds() const;
    // The reason in Russian when it does not hold.
    static QString failureText();

private:
    locale_t m_numeric = nullptr;
    locale_t m_previous = nullptr;
};
