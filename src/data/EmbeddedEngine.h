#pragma once

#include <QString>

// The embedded Firebird engine keeps its lock files in one folder that every process opening
// the same database files must share; its built-in folder (/tmp/firebird) is writable only by
// root. Before the first attachment this sets FIREBIRD_LOCK to the folder "lock" beside the
// database files (created when missing), unless the environment already names one.
// Returns the lock folder in force.
QString prepareEmbeddedEngine(const QString& dbFolder);

// The engine maps its lock, monitoring and trace files into memory as sparse files (1 MB each,
// a few kilobytes of it on the disk): when the disk fills later, touching a page not yet on the
// disk kills the process by SIGBUS. After attaching, the disk space of every such file of this
// account in lockFolder is reserved up to its present size, so that using the present tables can
// no longer fault; growth beyond it is guarded by the free-space checks (DataDiskSpace). Returns
// how many files were reserved in full.
int reserveEngineFiles(const QString& lockFolder);
