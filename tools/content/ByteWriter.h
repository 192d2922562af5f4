#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Kelvane::Tools {

// Little-endian byte sink shared by the archive and pack writers and by the asset
// blob writers built on them; the engine's readers take every value byte by byte.
class ByteWriter {
public:
    void WriteU8(uint8_t _value);
    void WriteU16(uint16_t _value);
    void WriteU32(uint32_t _value);
    void WriteS32(int32_t _value) { WriteU32(static_cast<uint32_t>(_value)); }
    void WriteU64(uint64_t _value);
    void WriteF32(float _value);
    // The text and its NUL terminator.
    void WriteCString(std::string_view _text);
    void WriteBytes(std::span<const uint8_t> _bytes);
    // Zero bytes up to the next multiple of _alignment.
    void PadTo(size_t _alignment);
    void PatchU32(size_t _offset, uint32_t _value);

    size_t GetSize() const { return m_bytes.size(); }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    std::vector<uint8_t> TakeBytes() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace Kelvane::Tools
