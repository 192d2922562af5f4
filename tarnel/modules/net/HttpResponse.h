#pragma once
#include <string>
#include <vector>

namespace net {

// A reply of any status, 4xx and 5xx included.
struct HttpResponse {
    int statusCode = 0;
    // Stays empty when a data callback takes the bytes.
    std::string body;
    // The URL of the final reply, after redirects.
    std::string url;
    // "Name: value", one line per header field.
    std::vector<std::string> headers;
    // Cookie-file lines of the shared cookies for the final URL.
    std::vector<std::string> cookies;
};

// A transfer that failed before it had a reply.
struct HttpError {
    int code = 0;
    std::string message;
};

} // namespace net
