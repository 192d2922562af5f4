#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace lang {

// A message pattern with numbered placeholders "{0}" to "{9}" and its arguments,
// each a text or a number. "{0,x}", "{0,d}" and "{0,00.00}" choose how a number
// prints; a backslash copies the next character as it stands ("\{" is a brace).
// Argument texts are copied as they are, never scanned for placeholders.
class Format {
public:
    static constexpr std::size_t kMaxArguments = 10;

    class Argument {
    public:
        enum Kind : int32_t { Empty = 0, Number = 1, Text = 2 };

        Argument() = default;
        Argument(std::string_view _text) : m_text(_text), m_kind(Text) {}
        Argument(const char* _text) : m_text(_text != nullptr ? _text : ""), m_kind(Text) {}
        template <class T>
            requires std::is_arithmetic_v<T>
        Argument(T _number) : m_number(static_cast<double>(_number)), m_kind(Number)
        {
        }

        // Renders the argument with the argument pattern found after its index.
        std::string render(std::string_view _argumentPattern) const;

    private:
        double m_number = 0.0;
        std::string m_text;
        Kind m_kind = Empty;
    };

    template <class... Args>
        requires(sizeof...(Args) <= kMaxArguments)
    explicit Format(std::string _pattern, const Args&... _arguments)
        : m_pattern(std::move(_pattern)), m_argumentCount(sizeof...(Args)), m_arguments{Argument(_arguments)...}
    {
    }

    // Renders into the buffer, always terminated. Returns the rendered length plus
    // one while it fits, a value greater than _size when it does not (1 for size 0).
    // Throws lang::FormatException for a bad placeholder.
    std::size_t format(char* _buffer, std::size_t _size) const;
    std::string toString() const;

    const std::string& getPattern() const { return m_pattern; }
    int64_t getArgumentCount() const { return m_argumentCount; }

private:
    std::string m_pattern;
    int64_t m_argumentCount;
    std::array<Argument, kMaxArguments> m_arguments;
};

} // namespace lang
