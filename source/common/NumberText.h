#pragma once
#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// The number in decimal with "," between groups of three digits: "12,345", "-1,000".
inline std::string FormatNumberWithCommas(int64_t _number)
{
    const uint64_t magnitude = _number < 0 ? 0 - uint64_t(_number) : uint64_t(_number);
    const std::string digits = std::to_string(magnitude);
    std::string text = _number < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace Kelvane::Fizzgrove
