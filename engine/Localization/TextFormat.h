#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {

// Longest formatted text, in bytes; longer results are cut at a character boundary.
inline constexpr uint32_t kFormattedTextLimit = 255;

// Fills a text with arguments. Translated texts are data, so the text is never
// handed to printf: only "%s", "%d", "%i", "%u" (each optionally "%N$"-numbered)
// take an argument, "%%" gives "%", and every other '%' stays as written. A
// conversion without an argument becomes empty.
String FillArguments(const String& _format, const String* _arguments, uint32_t _count);

} // namespace Kelvane::Engine
