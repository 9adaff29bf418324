#pragma once

#include <QString>

// Holder of the psychologist password. The password is never kept or stored in clear: the
// holder keeps the stored hash (empty text when no password is set) and checks typed
// passwords against it.
class TAdminsSecurity {
public:
    TAdminsSecurity() = default;
    virtual ~TAdminsSecurity() = default;

    // Loads the stored hash; false (and nothing changed) when the row is missing.
    bool GetFromDB();
    // Stores the current hash; true when stored.
    bool SaveInDB();

    // Sets a new password (empty text removes it); nothing is stored until SaveInDB.
    void setPsychologistPassword(const QString& password);
    bool hasPassword() const { return !m_storedHash.isEmpty(); }
    // True when the typed text is the password (always true when none is set).
    bool verify(const QString& typed) const;

    const QString& storedHash() const { return m_storedHash; }

private:
    QString m_storedHash;
};
