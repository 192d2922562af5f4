#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zcs::core {

// Name/value pairs in insertion order; names may repeat.
using ParameterList = std::vector<std::pair<std::string, std::string>>;

// Every byte outside A-Z, a-z, 0-9 and "-_.~" as "%" and two upper-case hex digits.
std::string urlEncode(const std::string& _text);
// The query with "&" (when not empty) and the encoded pair "name=value" appended.
std::string appendQueryParameter(std::string _query, const std::pair<std::string, std::string>& _parameter);
// The encoded pairs joined with "&", in list order; empty for an empty list.
std::string toQueryString(const ParameterList& _parameters);
// Sets every pair of that name to the value; appends the pair when there is none.
void setParameter(ParameterList& _parameters, const std::string& _name, const std::string& _value);

// The standard-time offset of the local time zone from UTC, east positive:
// daylight saving does not change it.
int64_t utcOffsetSeconds();
std::string utcOffsetText();

// The device's identifier as 40 upper-case hexadecimal digits.
std::string getDeviceId();

// Milliseconds since 1970 that advance with the uptime counter only, so later
// changes of the system clock do not move them.
int64_t currentTimeMillis();

} // namespace zcs::core
