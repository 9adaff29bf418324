#pragma once

#include <QString>

// Where the program keeps data outside its own folder.
namespace SpecialFolders {

// The all-users data folder of this program, without a trailing separator: on Windows the
// common application data folder plus "Sevrin\Telva"; on Linux /var/lib/sevrin/telva.
// Throws std::runtime_error("Could not find special folder location.") when it cannot be found.
QString allUsersDataFolder();

// The per-user roaming configuration folder (Windows: roaming application data; Linux:
// ~/.config), without a trailing separator. Throws like allUsersDataFolder().
QString userConfigFolder();

inline constexpr const char* NotFoundMessage = "Could not find special folder location.";

} // namespace SpecialFolders
