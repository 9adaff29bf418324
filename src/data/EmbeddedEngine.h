#pragma once

#include <QString>

// The embedded Firebird engine keeps its lock files in one folder that every process opening
// the same database files must share; its built-in folder (/tmp/firebird) is writable only by
// root. Before the first attachment this sets FIREBIRD_LOCK to the folder "lock" beside the
// database files (created when missing), unless the environment already names one.
// Returns the lock folder in force.
QString prepareEmbeddedEngine(const QString& dbFolder);
