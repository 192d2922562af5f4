/*
 * Reads a backend JSON value into one double, whichever accepted form it came in, and lets a
 * single range check pass or refuse it.
 */
#include "zcs/ads/ServerNumbers.h"

#include "tarnel/modules/lang/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zcs::ads {

std::optional<int64_t> serverNumber(const util::JSON& _value, int64_t _max, const std::string& _name,
                                    const char* _tag)
{
    // Stands for nothing parsed: it fails the isfinite test below, so other types, empty text and
    // unreadable text all end in the same refusal.
    double number = NAN;
    if (_value.getType() == util::JSON::Number) {
        number = _value.asNumber().d;
    } else if (_value.getType() == util::JSON::String && !_value.asString().empty()) {
        const std::string& text = _value.asString();
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be used up: "12" gives 12, while "12h" stops at the h and an
        // overflow sets errno.
        if (errno == 0 && end == text.c_str() + text.size())
            number = static_cast<double>(parsed);
    }
    if (!std::isfinite(number) || number < 0.0 || number > static_cast<double>(_max) || number != std::floor(number)) {
        TARNEL_LOG(_tag, lang::log::Warning, "\"%s\" of %s is out of range (0 to %lld); taken as not sent",
                   _name.c_str(), _value.toString().c_str(), static_cast<long long>(_max));
        return std::nullopt;
    }
    return static_cast<int64_t>(number);
}

} // namespace zcs::ads
