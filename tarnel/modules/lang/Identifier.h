#pragma once
#include <cstdint>
#include <string_view>

namespace lang {

// An interned name: a small handle and the text it stands for. Handle 0 is the
// empty name, shown as "<na>". The table holds 32768 names and never shrinks.
class Identifier {
public:
    static constexpr uint32_t kCapacity = 32768;

    Identifier() = default;
    explicit Identifier(const char* _name);
    explicit Identifier(std::string_view _name);

    // 0 for an empty text, the existing handle of a known name, otherwise a new one.
    // Throws lang::Exception when the table is full.
    static uint16_t intern(std::string_view _name);
    // "<identifier handle out of range>" for a handle never issued.
    static const char* text(uint16_t _handle);

    uint16_t getHandle() const { return m_handle; }
    const char* getText() const { return m_text; }

    bool operator==(const Identifier& _other) const { return m_handle == _other.m_handle; }

private:
    uint16_t m_handle = 0;
    const char* m_text = "<na>";
};

} // namespace lang
