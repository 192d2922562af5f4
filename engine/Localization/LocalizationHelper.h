#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {

// Texts of fewer than 256 bytes only; a longer one stops the program.
String ApplyParameters(const String& _string);
// The text filled with one value by the localisation's own formatter (never
// printf): a text for "%s", a number for "%d" and its kin.
String ApplyParameters(const String& _string, const String& _value);
String ApplyParameters(const String& _string, int32_t _value);

} // namespace Kelvane::Engine
