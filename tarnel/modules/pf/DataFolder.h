#pragma once
#include <string>

namespace pf {

// The user's data folder of the platform library: "tarnel" below the XDG data
// home ($XDG_DATA_HOME, else ~/.local/share). A host or a test may point it
// elsewhere before first use.
const std::string& getDataFolder();
void setDataFolder(const std::string& _path);

// Makes the folder when missing and keeps it readable by its owner only.
// Throws io::IOException when it cannot be made.
void createDataFolder();

} // namespace pf
