#pragma once
#include <cstdint>

namespace Kelvane::Engine {

// Decimal text to numbers and back, as the JSON writer and the font reader use them.

// An optional "-" then decimal digits up to the first other byte; no white space,
// no "+"; wraps on overflow; no digits give 0. A null text gives 0.
int32_t ParseInt(const char* _text);
int64_t ParseInt64(const char* _text);

// Leading white space, an optional sign, digits with an optional fraction and an
// optional exponent. *_end (when _end is not null) is set to the first byte not
// used. An exponent outside -125..128 gives the largest float.
float ParseFloat(const char* _text, const char** _end);

// Writes the float's decimal text with at most _decimals fraction digits (cut,
// never rounded; trailing zeros dropped). Magnitudes from 2^31 write
// "<too large>", below 2^-23 "0.0". _buffer needs 13 + _decimals bytes.
char* FloatToText(char* _buffer, int32_t _decimals, float _value);

// Digits in lower case in a base from 2 to 16 (any other base writes an empty
// text); a "-" only in base 10. Buffers of 33 and 65 bytes always suffice.
char* IntToString(int32_t _value, char* _buffer, int32_t _base);
char* Int64ToString(int64_t _value, char* _buffer, int32_t _base);

} // namespace Kelvane::Engine
