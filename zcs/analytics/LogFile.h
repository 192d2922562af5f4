#pragma once
#include <string>

namespace zcs::analytics {

// The analytics log file "zcs_analog.pb" in the app-data folder. It holds access
// tokens, so it is readable by its owner only and always replaced whole.

// Its bytes; throws io::IOException when it cannot be read (missing, or larger
// than kMaxInputBytes).
std::string readLogFile();
// Replaces it through a synced temporary file; throws io::IOException on failure,
// leaving the old file.
void writeLogFile(const std::string& _bytes);

} // namespace zcs::analytics
