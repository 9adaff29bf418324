/*
 * Implements the C-numeric helpers: a process-wide reset of LC_NUMERIC, a probe that prints 0.5
 * and compares the result with "0.5", and a scope that switches this thread to a modified locale
 * and restores the previous one on destruction.
 */
#include "platform/CNumericLocale.h"

#include <cstdio>
#include <cstring>
#include <locale.h>

void restoreCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}

bool cNumericFormattingHolds()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return std::strcmp(text, "0.5") == 0;
}

CNumericScope::CNumericScope()
{
    // A copy of this thread's current locale with only its numeric part replaced.
    const locale_t current = uselocale(static_cast<locale_t>(nullptr));
    const locale_t copy = duplocale(current);
    // On any failure m_numeric stays null, so the destructor does nothing and holds() reports the
    // real state.
    if (!copy)
        return;
    m_numeric = newlocale(LC_NUMERIC_MASK, "C", copy);
    if (!m_numeric) {
        freelocale(copy);
        return;
    }
    m_previous = uselocale(m_numeric);
}

CNumericScope::~CNumericScope()
{
    if (!m_numeric)
        return;
    uselocale(m_previous);
    // On success newlocale took over the duplicated locale, so freeing m_numeric releases it as
    // well.
    freelocale(m_numeric);
}

bool CNumericScope::holds() const
{
    return cNumericFormattingHolds();
}

QString CNumericScope::failureText()
{
    return QStringLiteral("числа не удаётся записать с точкой: настройка языка системы (LC_NUMERIC) "
                          "не даёт переключиться на формат \"C\"");
}
