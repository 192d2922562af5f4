#pragma once
#include <cstdint>

namespace Kelvane::Engine {

template <typename T>
class Collection;

// UTF-8 text value: NUL-terminated bytes, short texts (up to 43 bytes) inside the
// object, longer ones on the heap, with a cached code-point count. Indices and
// lengths count code points unless they say bytes. Comparison is byte-wise with
// bytes taken as signed, so bytes 0x80-0xFF order before ASCII.
//
// The data pointer may point into the object itself: copy only through the copy
// constructor or assignment, never byte-wise.
class String {
public:
    static const String Empty;

    constexpr String() : m_inline{}, m_data(m_inline) {}
    String(const char* _text); // null gives an empty string
    String(const String& _other);
    ~String();

    String& operator=(const String& _other);
    String& operator=(const char* _text);

    // Room for _bytes text bytes and the terminator. Once on the heap, a string
    // stays there; heap growth doubles the capacity.
    void Reserve(uint32_t _bytes)
    {
        if (uint64_t(_bytes) + 1 > m_capacity)
            Grow(_bytes);
    }

    const char* CStr() const { return m_data; }
    const char* GetData() const { return m_data; }
    uint32_t NumBytes() const { return m_length; }
    uint32_t GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_length == 0; }
    int32_t NumChars() const;
    uint32_t CharAt(int32_t _index) const;
    bool IsAscii() const;

    // Searches give a character index, -1 when not found.
    int32_t IndexOf(uint32_t _char) const { return IndexOf(_char, 0); }
    int32_t IndexOf(uint32_t _char, int32_t _start) const;
    int32_t LastIndexOf(uint32_t _char) const;
    int32_t IndexOf(const char* _needle) const { return IndexOf(_needle, 0); }
    int32_t IndexOf(const char* _needle, int32_t _start) const;
    bool ContainsChar(uint32_t _char) const { return IndexOf(_char) != -1; }
    bool Contains(const char* _needle) const;
    bool Contains(const String& _needle) const { return Contains(_needle.m_data); }

    String& operator+=(const char* _text);
    String& operator+=(const String& _other);
    // Encodes one code point below 0x80000000 (1 to 6 bytes); others, and 0, append nothing.
    void AppendChar(uint32_t _char);
    void RemoveLastChars(int32_t _count);
    // Drops tab, line feed, vertical tab, form feed, carriage return and space bytes.
    void RemoveWhitespace();
    String Substring(int32_t _start) const;
    String Substring(int32_t _start, int32_t _end) const;
    // Lowers A-Z only.
    String ToLower() const;

    // Clears _parts and adds a new heap copy of every piece between separators;
    // the last piece is always added. The caller owns the added strings.
    void Split(uint32_t _separator, Collection<String*>& _parts, bool _skipEmpty) const;
    // Clears _lines and adds every line (CR, LF or CR LF ends one); a last line
    // without break is added only when it is not empty.
    void SplitLines(Collection<String>& _lines, bool _skipEmpty) const;

    bool Equals(const String& _other) const { return *this == _other; }
    bool operator==(const String& _other) const;
    bool operator==(const char* _text) const;
    bool operator!=(const String& _other) const { return !(*this == _other); }
    bool operator!=(const char* _text) const { return !(*this == _text); }
    bool operator<(const String& _other) const { return Compare(*this, _other) < 0; }
    // Signed-byte C comparison of the texts: negative, 0 or positive.
    static int32_t Compare(const String& _a, const String& _b);

    static String FromInt(int32_t _value);

    // Byte-cursor helpers over UTF-8 sequences of 1 to 6 bytes. A lead byte that
    // starts no sequence decodes to 0xFFFF and counts as one byte. None of them
    // steps over the terminator: a sequence cut short by it ends there.
    static uint32_t DecodeChar(const char*& _cursor);
    static void NextChar(const char*& _cursor);
    // Back to the start of the sequence that ends at _cursor, never before _begin.
    static void PrevChar(const char*& _cursor, const char* _begin);
    static uint32_t DecodePrevChar(const char*& _cursor, const char* _begin);

private:
    static constexpr uint32_t kInlineSize = 44;

    bool IsInline() const { return m_data == m_inline; }
    void Grow(uint32_t _bytes);
    void Append(const char* _bytes, uint32_t _count);
    // Byte position after stepping over _count sequences from the start.
    const char* SkipChars(int32_t _count) const;

    char m_inline[kInlineSize];
    char* m_data;
    uint32_t m_capacity = kInlineSize;
    uint32_t m_length = 0;
    mutable int32_t m_numChars = 0; // -1 until counted
};

String operator+(const String& _a, const String& _b);
String operator+(const char* _a, const String& _b);
String operator+(const String& _a, const char* _b);

} // namespace Kelvane::Engine
