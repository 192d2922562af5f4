#pragma once

#include <string>

namespace backend {

// The configuration document file the backend was started with, checked to be a JSON object
// and made compact; empty without one. Throws std::runtime_error with the reason when the file
// cannot be read or holds something else.
std::string readGivenDocument(const std::string& _file);

} // namespace backend
