#pragma once
#include "tarnel/modules/lang/Format.h"

#include <exception>
#include <string>

namespace lang {

// Every exception of the library carries its message as a lang::Format, rendered
// once when the exception is built and kept so a handler can render it again.
class Throwable : public std::exception {
public:
    // Renders at once: a bad pattern throws lang::FormatException from here.
    explicit Throwable(const Format& _format);
    template <class... Args>
    explicit Throwable(std::string _pattern, const Args&... _arguments)
        : Throwable(Format(std::move(_pattern), _arguments...))
    {
    }

    const char* what() const noexcept override { return m_message.c_str(); }
    const Format& getFormat() const { return m_format; }

private:
    Format m_format;
    std::string m_message;
};

class Exception : public Throwable {
public:
    using Throwable::Throwable;
};

// A bad placeholder in a lang::Format pattern.
class FormatException : public Exception {
public:
    using Exception::Exception;
};

// Thrown by a thread body that wants to end quietly.
class ThreadInterruptedException : public Exception {
public:
    using Exception::Exception;
};

} // namespace lang
