#pragma once
#include "tarnel/modules/util/JSON.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zcs::ads {

// Bounds of the numbers the ads backend sends; a value outside counts as not sent.
inline constexpr int64_t kMaxNextAvailableSeconds = 30 * 24 * 3600;
inline constexpr int64_t kMaxConfigCounter = 10000;
inline constexpr int64_t kMaxUnseenAds = 100000;
inline constexpr int64_t kMaxTtlHours = 24 * 365;
inline constexpr int64_t kMaxGameCountValue = INT32_MAX;

// A whole number from the server within 0.._max: a JSON number, or decimal text; nothing, with a
// warning under the tag, for a negative, larger, fractional or non-numeric value.
std::optional<int64_t> serverNumber(const util::JSON& _value, int64_t _max, const std::string& _name,
                                    const char* _tag);

} // namespace zcs::ads
