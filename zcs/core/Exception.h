#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zcs {

// The cloud client's own failure: thrown inside a service and turned into an
// error callback carrying the code and the message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& _message, int32_t _code = -1) : std::runtime_error(_message), m_code(_code) {}

    int32_t getCode() const { return m_code; }

private:
    int32_t m_code;
};

} // namespace zcs
