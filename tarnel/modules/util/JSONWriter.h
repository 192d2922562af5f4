#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace util {

namespace detail {

// Receives a JSON value as a walk: scalars, and begin/end pairs around containers.
// The name is the member name inside an Object, empty elsewhere.
class JsonVisitor {
public:
    virtual ~JsonVisitor() = default;
    virtual void visitNull(const std::string& _name) = 0;
    virtual void visitBool(const std::string& _name, bool _value) = 0;
    virtual void visitNumber(const std::string& _name, int64_t _integer, double _value) = 0;
    virtual void visitString(const std::string& _name, const std::string& _value) = 0;
    virtual void beginObject(const std::string& _name) = 0;
    virtual void endObject() = 0;
    virtual void beginArray(const std::string& _name) = 0;
    virtual void endArray() = 0;
};

} // namespace detail

// Writes JSON text: compact, or with every element on its own line indented by tabs.
// Text is escaped to printable ASCII, everything else as \uXXXX UTF-16 units;
// bytes that are not UTF-8 are written unchanged, as the reader took them.
class JSONWriter : public detail::JsonVisitor {
public:
    explicit JSONWriter(int _pretty);

    void visitNull(const std::string& _name) override;
    void visitBool(const std::string& _name, bool _value) override;
    void visitNumber(const std::string& _name, int64_t _integer, double _value) override;
    void visitString(const std::string& _name, const std::string& _value) override;
    void beginObject(const std::string& _name) override;
    void endObject() override;
    void beginArray(const std::string& _name) override;
    void endArray() override;

    const std::string& getText() const& { return m_text; }
    // The text without a copy, from a writer that is done.
    std::string getText() && { return std::move(m_text); }

private:
    enum class Kind { TopLevel, Array, Object };
    struct Level {
        Kind kind;
        bool first;
    };

    void writeKey(const std::string& _name);
    void escape(const std::string& _text);
    void escapeUnit(char16_t _unit);
    void newLine();
    void begin(const std::string& _name, Kind _kind, char _bracket);
    void end(char _bracket);

    std::string m_text;
    int m_pretty;
    std::vector<Level> m_levels;
};

} // namespace util
