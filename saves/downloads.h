// Where a replay is exported to: the player's downloads folder, as the XDG
// user folders name it.
#pragma once

#include <string>

// XDG_DOWNLOAD_DIR from the text of user-dirs.dirs ("$HOME/..." or an absolute
// path, in double quotes); "" when it names none there.
std::string DownloadFolderFrom(const std::string& home, const std::string& userDirs);
// The downloads folder of this user: the one user-dirs.dirs names (under
// $XDG_CONFIG_HOME, or ~/.config), else ~/Downloads when it is there, else the
// home folder itself. False without a home.
bool DownloadFolder(std::string& folder);
// A free name in folder for base (base.glowchain-replay, then base-2... ): "" when none is.
std::string FreeExportPath(const std::string& folder, const std::string& base);
