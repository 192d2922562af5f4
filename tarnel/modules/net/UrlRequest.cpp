/*
 * Sets a header field by comparing names without regard to case; a repeated field keeps its first
 * spelling and its place.
 */
#include "tarnel/modules/net/UrlRequest.h"

#include <strings.h>

namespace net {

void UrlRequest::setHeader(std::string _name, std::string _value)
{
    for (auto& [name, value] : headers) {
        if (strcasecmp(name.c_str(), _name.c_str()) == 0) {
            value = std::move(_value);
            return;
        }
    }
    headers.emplace_back(std::move(_name), std::move(_value));
}

} // namespace net
