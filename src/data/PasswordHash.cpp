/*
 * Wraps libsodium's string-form password hashing. Both hash and verify initialise the library
 * lazily before use. An empty password maps to an empty stored form in both directions.
 */
#include "data/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace PasswordHash {

namespace {

void ensureSodium()
{
    // This runs sodium_init once per process. If it fails, every later call throws again without a
    // retry.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("Не удалось подготовить библиотеку защиты паролей (libsodium).");
}

} // namespace

QString hash(const QString& password)
{
    if (password.isEmpty())
        return {};
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    // The buffer size is libsodium's limit for the stored string. The result is NUL-terminated
    // ASCII, which is why it is read with fromLatin1.
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0) {
        throw std::runtime_error("Недостаточно памяти, чтобы защитить пароль. Пароль не изменён.");
    }
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& typed)
{
    // An empty stored form means no password, so any typed text matches.
    if (stored.isEmpty())
        return true;
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
        == 0;
}

} // namespace PasswordHash
