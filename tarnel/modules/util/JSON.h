#pragma once
#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/util/FlatMap.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace util {

namespace detail {

struct null_t {};

// Both forms of one number: integer tokens keep their exact value in i, so integers
// beyond 2^53 survive a round trip; d is what arithmetic callers read.
struct json_number {
    int64_t i = 0;
    double d = 0.0;

    static json_number fromInteger(int64_t _value) { return {_value, static_cast<double>(_value)}; }
    // The integer is d truncated toward zero, clamped to 64 bits (NaN gives 0).
    static json_number fromDouble(double _value);
};

class JsonVisitor;

} // namespace detail

// In-memory JSON document: null, bool, number, string, array or object. Object
// members stay sorted by name in byte order. Accessors never convert: asking for
// another type than the stored one throws BadType.
class JSON {
public:
    enum Type : uint8_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

    using array_t = std::vector<JSON>;
    using object_t = lang::flat_map<std::string, JSON>;

    class JSONException : public lang::Exception {
    public:
        using lang::Exception::Exception;
    };
    class KeyNotFound : public JSONException {
    public:
        explicit KeyNotFound(const std::string& _name);
    };
    class BadType : public JSONException {
    public:
        BadType(int _wanted, int _actual);
    };
    class ParseError : public JSONException {
    public:
        ParseError(uint64_t _line, std::string _reason, std::string _input);
        uint64_t getLine() const { return m_line; }
        const std::string& getReason() const { return m_reason; }
        const std::string& getInput() const { return m_input; }

    private:
        uint64_t m_line;
        std::string m_reason;
        std::string m_input;
    };

    // Reading nests no deeper than this, so later walks over the value cannot run
    // out of stack.
    static constexpr std::size_t kMaxDepth = 1000;

    JSON() = default;
    explicit JSON(Type _type);
    // Explicit, so a number, pointer or anything else convertible to bool never
    // turns into a Bool on its way into a document.
    explicit JSON(bool _value) : m_value(_value) {}
    JSON(detail::json_number _value) : m_value(_value) {}
    // Numbers: an integer keeps its exact value (unsigned ones past 2^63 - 1 are
    // stored through the double), a floating-point value its double.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    JSON(T _value) : m_value(integerNumber(_value))
    {
    }
    template <std::floating_point T>
    JSON(T _value) : m_value(detail::json_number::fromDouble(static_cast<double>(_value)))
    {
    }
    JSON(const std::string& _value) : m_value(_value) {}
    JSON(std::string&& _value) : m_value(std::move(_value)) {}
    JSON(const char* _value) : m_value(std::string(_value != nullptr ? _value : "")) {}
    JSON(const array_t& _value) : m_value(_value) {}
    JSON(array_t&& _value) : m_value(std::move(_value)) {}
    JSON(const object_t& _value) : m_value(_value) {}
    JSON(object_t&& _value) : m_value(std::move(_value)) {}
    JSON(const std::map<std::string, JSON>& _members);
    JSON(const JSON&) = default;
    JSON(JSON&&) noexcept = default;
    ~JSON() = default;

    JSON& operator=(JSON _other) noexcept
    {
        swap(_other);
        return *this;
    }
    void swap(JSON& _other) noexcept { m_value.swap(_other.m_value); }
    // Keeps the storage when both sides hold the same type.
    void moveAssign(JSON&& _other) { m_value = std::move(_other.m_value); }

    Type getType() const { return static_cast<Type>(m_value.index()); }
    static const char* typeName(int _type);
    void checkType(Type _type) const;

    // A Null becomes an empty Object; a missing member is inserted as Null.
    JSON& operator[](const std::string& _name);
    JSON& operator[](const char* _name) { return (*this)[std::string(_name)]; }
    // Throws KeyNotFound for a missing member.
    const JSON& operator[](const std::string& _name) const;
    const JSON& operator[](const char* _name) const { return (*this)[std::string(_name)]; }
    // A Null becomes an empty Array; the array grows with Nulls to reach the index.
    JSON& operator[](std::size_t _index);
    JSON& operator[](int _index) { return (*this)[static_cast<std::size_t>(_index)]; }

    bool hasKey(const std::string& _name) const { return find(_name) != nullptr; }
    // Null when this is not an Object or has no such member; never throws.
    const JSON* find(const std::string& _name) const;
    // Null unless the member exists and is of that type.
    const JSON* find(const std::string& _name, Type _type) const;
    // Null unless the member exists and is a String.
    const std::string* findString(const std::string& _name) const;
    bool erase(const std::string& _name);

    // Member by name, type-checked: std::string (String), float (Number), JSON (Object).
    template <class T>
    T get(const char* _name) const;
    const std::string& getString(const char* _name) const;

    // The stored value, type-checked.
    bool asBool() const;
    const detail::json_number& asNumber() const;
    const std::string& asString() const;
    const array_t& asArray() const;
    array_t& asArray();
    const object_t& asObject() const;
    object_t& asObject();

    // Compact text for 0, tab-indented text otherwise.
    std::string toString(int _pretty = 0) const;
    // Throws ParseError with the reason, line and an excerpt of the input.
    static JSON parse(const std::string& _text);
    void accept(detail::JsonVisitor& _visitor, const std::string& _name) const;

private:
    struct Cursor {
        const char* current;
        const char* end;
        const char* start;
    };

    static JSON parseText(Cursor& _cursor);
    static std::string parseString(Cursor& _cursor);
    static detail::json_number parseNumber(Cursor& _cursor);
    static bool parseLiteral(Cursor& _cursor);
    [[noreturn]] static void throwParseError(const Cursor& _cursor, const char* _reason, std::ptrdiff_t _offset);

    template <class T>
    static detail::json_number integerNumber(T _value)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (_value > static_cast<T>(INT64_MAX))
                return detail::json_number::fromDouble(static_cast<double>(_value));
        }
        return detail::json_number::fromInteger(static_cast<int64_t>(_value));
    }

    template <class T>
    const T& as(Type _type) const
    {
        checkType(_type);
        return *std::get_if<T>(&m_value);
    }

    std::variant<detail::null_t, bool, detail::json_number, std::string, array_t, object_t> m_value;
};

template <>
std::string JSON::get<std::string>(const char* _name) const;
template <>
float JSON::get<float>(const char* _name) const;
template <>
JSON JSON::get<JSON>(const char* _name) const;

} // namespace util
