#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {

// Reading cursor over one asset blob: a four-character tag, a 32-bit size, then
// the asset's data, little-endian and unaligned. Blobs come from files, so the
// cursor knows where the blob ends: a read past it yields 0 (or an empty string),
// leaves the cursor at the end and marks the blob overrun for the reader to check.
class Blob {
public:
    static constexpr uint32_t kHeadSize = 8;

    // Over a whole blob of _size bytes; the cursor starts behind the tag and size.
    Blob(const uint8_t* _blob, uint32_t _size);
    // Over bare data (a WAVE file): the cursor starts at _data.
    static Blob OverData(const uint8_t* _data, uint32_t _size);

    bool ReadBool(bool& _value);
    bool ReadU8(uint8_t& _value);
    bool ReadU16(uint16_t& _value);
    bool ReadU32(uint32_t& _value);
    bool ReadS32(int32_t& _value);
    bool ReadF32(float& _value);
    // The NUL-terminated text at the cursor; its byte length, 0 when none fits.
    uint32_t ReadString(String& _value);
    // The cursor before advancing by _count bytes; null when they are not there.
    const uint8_t* Skip(uint32_t _count);

    const uint8_t* GetCursor() const { return m_pCursor; }
    uint32_t GetRemaining() const { return uint32_t(m_pEnd - m_pCursor); }
    bool HasOverrun() const { return m_bOverrun; }

private:
    Blob(const uint8_t* _cursor, const uint8_t* _end) : m_pCursor(_cursor), m_pEnd(_end) {}
    // The next _count bytes, or null (and the blob overrun) when they are not there.
    const uint8_t* Take(uint32_t _count);

    const uint8_t* m_pCursor;
    const uint8_t* m_pEnd;
    bool m_bOverrun = false;
};

} // namespace Kelvane::Engine
