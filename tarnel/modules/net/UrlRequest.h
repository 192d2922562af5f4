#pragma once
#include <string>
#include <utility>
#include <vector>

namespace net {

// What to send: the URL-loading layer's mutable request.
struct UrlRequest {
    std::string url;
    std::string method = "GET";
    // One value per field name; names compare without regard to case.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Seconds without progress before the transfer fails; 0 leaves the session's.
    double timeoutSeconds = 0.0;
    // Whether the transfer sends and keeps the process's shared cookies.
    bool shareCookies = true;

    // Replaces an earlier value of the same field.
    void setHeader(std::string _name, std::string _value);
};

} // namespace net
