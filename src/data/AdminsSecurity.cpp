/*
 * Holds the psychologist password as a hash, loads and saves it through Main_DataModule, and
 * hashes new passwords and checks typed ones with PasswordHash.
 */
#include "data/AdminsSecurity.h"

#include "data/MainDataModule.h"
#include "data/PasswordHash.h"

bool TAdminsSecurity::GetFromDB()
{
    if (!Main_DataModule)
        return false;
    // The read fills a copy, so a failed read leaves the held hash as it was.
    QString stored = m_storedHash;
    if (!Main_DataModule->GetAdminPasswords(stored))
        return false;
    m_storedHash = stored;
    return true;
}

bool TAdminsSecurity::SaveInDB()
{
    return Main_DataModule && Main_DataModule->UpdateAdminPasswords(m_storedHash);
}

void TAdminsSecurity::setPsychologistPassword(const QString& password)
{
    m_storedHash = PasswordHash::hash(password);
}

bool TAdminsSecurity::verify(const QString& typed) const
{
    return PasswordHash::verify(m_storedHash, typed);
}
