#pragma once

#include <QString>

// Passwords are stored only as salted, slow hashes (libsodium crypto_pwhash_str, Argon2id with
// the interactive limits). An empty password is stored as empty text and means "no password".
namespace PasswordHash {

// The stored form of a password: empty for an empty password, else an "$argon2id$..." text.
QString hash(const QString& password);

// True when typed is the password of the stored form (always true for an empty stored form).
bool verify(const QString& stored, const QString& typed);

} // namespace PasswordHash
