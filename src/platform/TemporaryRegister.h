#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The temporary files the program writes beside a file it makes for people (".<name>.XXXXXX":
// exports, backups, documents) are noted in the user's own folder while they exist, so that one
// a kill left behind is found at the next start wherever it lies.
namespace TemporaryRegister {

// "<generic data folder>/telva/writing": one small file an entry, holding the temporary's path.
QString folder();

// Called once the temporary exists, and once it is renamed to its name or removed. Failures are
// ignored: the register only helps to clean up.
void note(const QString& temporary);
void forget(const QString& temporary);

// The entries whose temporary was not touched for staleAfterSeconds: the temporary is removed
// when it is still this account's regular file with a temporary's name, and the entry goes.
// Entries whose file is gone go too. Returns the temporaries removed.
QStringList removeStale(const QDateTime& now, qint64 staleAfterSeconds);

} // namespace TemporaryRegister
