#pragma once

#include <string>

namespace Kelvane::Platform {

// Asks the store for a review of the app: logged here, as there is no store.
void RequestStoreReview();

// Hands a web address to the system: only http and https addresses are
// accepted (logged as opened); anything else is refused with a log line.
bool OpenUrl(const std::string& _url);

} // namespace Kelvane::Platform
