#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

std::string toString(int32_t _value);
std::string toString(long _value);
std::string toString(long long _value);
std::string toString(unsigned long _value);

// Converts with the C library in the given base. Throws std::invalid_argument when
// no character could be used and std::out_of_range when the value overflows.
uint64_t parseUnsigned(const std::string& _text, std::size_t* _used = nullptr, int _base = 10);

// Every byte through the C library's lower-casing.
std::string toLower(std::string_view _text);

// The pieces between the separators, empty ones at either end included; a text
// without the separator is one piece. The separator must not be empty.
std::vector<std::string> split(std::string_view _text, std::string_view _separator);

// printf into the target, replacing its content; returns the formatted length, or
// the negative result of the C formatter.
int vprintTo(std::string& _target, const char* _format, va_list _arguments);
int printTo(std::string& _target, const char* _format, ...) __attribute__((format(printf, 2, 3)));
std::string printToString(const char* _format, ...) __attribute__((format(printf, 1, 2)));

} // namespace lang
