#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace Kelvane::Platform {

// One HTTP(S) exchange, run to its end on the calling thread (never the main
// one): for the platform stand-ins that talk to their own servers. Only http and
// https are followed; an answer past _maxBytes fails.
struct HttpExchange {
    std::string method = "GET"; // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers; // "Name: value" lines
    std::string body;                 // sent with POST
    long timeoutSeconds = 30;
    std::size_t maxBytes = std::size_t(1) << 20;
};

struct HttpAnswer {
    long status = 0; // 0: no answer arrived
    std::string body;
};

HttpAnswer SendBlocking(const HttpExchange& _exchange);

} // namespace Kelvane::Platform
