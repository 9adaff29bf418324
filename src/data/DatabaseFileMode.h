#pragma once

#include <QString>
#include <sys/types.h>

// The permissions of a database file the program makes (a new file, a restored backup). The
// engine creates its files with mode 0660 whatever the user's umask; the program follows the
// umask instead (0660 less what it takes away), except in a shared data folder (the setgid folder
// an installation gives to a group), where every member of the group must keep read and write
// access: there the file is 0660 and keeps the folder's group.
mode_t databaseFileMode(const QString& folder);

// Gives the file at path the mode for its folder. False with errno set on failure.
bool applyDatabaseFileMode(const QString& path);
