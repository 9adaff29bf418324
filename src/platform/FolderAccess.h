#pragma once

#include <QString>
#include <optional>

// A folder on the way to a path that this account may not enter (no search permission): on a
// shared installation, the data folder open only to its group.
struct DeniedFolder {
    QString folder;
    QString group; // the folder's group by name (its number when it has no name)
};

// The first such folder from the root down to path itself (path included when it is a folder);
// none when every folder on the way can be entered.
std::optional<DeniedFolder> firstDeniedFolder(const QString& path);

// The account the program runs as, by name.
QString currentUserName();
