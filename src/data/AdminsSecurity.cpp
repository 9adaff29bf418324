#include "data/AdminsSecurity.h"

// Placeholder until the data store lands: nothing is stored yet.
bool TAdminsSecurity::GetFromDB()
{
    return false;
}

bool TAdminsSecurity::SaveInDB()
{
    return false;
}

void TAdminsSecurity::setPsychologistPassword(const QString& password)
{
    m_storedHash = password.isEmpty() ? QString() : QStringLiteral("unset");
}

bool TAdminsSecurity::verify(const QString&) const
{
    return !hasPassword();
}
