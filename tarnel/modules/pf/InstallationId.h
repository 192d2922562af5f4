#pragma once
#include <string>

namespace net {

// The random identifier of this installation, made on first use and kept in the
// registry under "tarnel"/"installationID". It lives with the device services
// because it is made by them.
std::string getInstallationId();

} // namespace net
