#pragma once
#include "engine/Core/String.h"

#include <cstddef>

namespace Kelvane::Engine {

class JsonValue;

// Parses JSON text from outside the program into a new tree the caller owns:
// strict JSON with a nesting limit, so a malformed or hostile document fails
// cleanly, and so does text holding a NUL byte, which engine strings cannot keep.
// Null with _error set on failure. Object members come in key order.
JsonValue* ParseJsonText(const char* _text, size_t _length, String& _error);

} // namespace Kelvane::Engine
