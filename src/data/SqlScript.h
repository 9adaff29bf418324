#pragma once

#include <QString>
#include <QStringList>

// Splits an isql-style script into statements. The terminator starts as ";" and is changed by
// "SET TERM <new> <old>" (so procedure bodies can hold ";"). Quoted texts and comments are kept
// whole; isql's own session commands (SET TERM, SET SQL DIALECT, SET NAMES, SET AUTODDL,
// SET ECHO, SET LIST, SET BAIL) are dropped; COMMIT and ROLLBACK stay as statements.
QStringList splitSqlScript(const QString& script);
