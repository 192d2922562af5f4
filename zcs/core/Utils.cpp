/*
 * Builds percent-encoded query strings and reads the time zone, the device identifier and the
 * clock. toQueryString passes its text through appendQueryParameter for each pair, which encodes
 * name and value with urlEncode, so callers hand in raw text and nothing is encoded twice.
 */
#include "zcs/core/Utils.h"

#include "tarnel/modules/lang/Time.h"
#include "tarnel/modules/pf/DeviceID.h"

#include <ctime>

namespace zcs::core {

namespace {

bool isUnreserved(unsigned char _byte)
{
    return (_byte >= 'A' && _byte <= 'Z') || (_byte >= 'a' && _byte <= 'z') || (_byte >= '0' && _byte <= '9') ||
           _byte == '-' || _byte == '_' || _byte == '.' || _byte == '~';
}

} // namespace

std::string urlEncode(const std::string& _text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(_text.size());
    for (const char c : _text) {
        // char may be signed, and a negative value would give a negative index into kHex. As
        // unsigned, 0xC3 gives index 12 and index 3, so "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string appendQueryParameter(std::string _query, const std::pair<std::string, std::string>& _parameter)
{
    if (!_query.empty())
        _query += '&';
    _query += urlEncode(_parameter.first);
    _query += '=';
    _query += urlEncode(_parameter.second);
    return _query;
}

std::string toQueryString(const ParameterList& _parameters)
{
    std::string query;
    for (const auto& parameter : _parameters)
        query = appendQueryParameter(std::move(query), parameter);
    return query;
}

void setParameter(ParameterList& _parameters, const std::string& _name, const std::string& _value)
{
    bool found = false;
    for (auto& [name, value] : _parameters) {
        if (name == _name) {
            value = _value;
            found = true;
        }
    }
    if (!found)
        _parameters.emplace_back(_name, _value);
}

int64_t utcOffsetSeconds()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff includes daylight saving. At UTC+1 in summer it is 7200, and taking off 3600 gives
    // 3600, the same as in winter. A negative tm_isdst means unknown and is left uncorrected.
    int64_t offset = local.tm_gmtoff;
    if (local.tm_isdst > 0)
        offset -= 3600;
    return offset;
}

std::string utcOffsetText()
{
    return std::to_string(utcOffsetSeconds());
}

std::string getDeviceId()
{
    return pf::DeviceID().getDeviceId();
}

int64_t currentTimeMillis()
{
    // The platform library's stamps follow the same rule: whole seconds of the
    // clock at first use, then the uptime.
    return lang::currentTimeMillis();
}

} // namespace zcs::core
