#pragma once
#include "zcs/core/Body.h"
#include "zcs/core/Utils.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace zcs {

// One HTTP request before it reaches the network layer: URL, query parameters,
// header lines (unique, in byte order), body bytes and time-out. A value: copies
// are deep and independent.
class Request {
public:
    explicit Request(const std::string& _url);
    Request(const Request& _other);
    Request& operator=(const Request& _other);
    virtual ~Request();

    // Appends; duplicates are kept.
    void addParameter(const std::pair<std::string, std::string>& _parameter);
    // "Name: value"; an equal line already present is kept once.
    void addHeader(const std::string& _line);
    // Adds the body's header lines and appends its content to the body bytes.
    void setBody(const Body& _body);
    void setUrl(const std::string& _url);

    // The URL, followed by "?" and the encoded parameters when there are any.
    std::string getUrl() const;
    std::string getBody() const;
    const std::set<std::string>& getHeaders() const;
    // Milliseconds; 0 leaves the platform default in force.
    void setTimeout(uint32_t _milliseconds);
    uint32_t getTimeout() const;

private:
    struct Impl {
        std::string url;
        core::ParameterList parameters;
        std::set<std::string> headers;
        std::string body;
        uint32_t timeout = 0;
    };
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
