#pragma once
#include "engine/Core/Class.h"
#include "engine/Serialisation/Packfile.h"

#include <cstdint>

namespace Kelvane::Engine {

class Blob;

// The description every texture carries: where its pixels come from, its size in
// pixels and its pixel format (an index into the format table below).
class TextureInfo : public Object {
    KELVANE_CLASS(TextureInfo, Object)

public:
    static constexpr uint32_t kTypeTag = MakeTypeTag('T', 'X', 'I', 'n');
    static constexpr uint32_t kFormatUnset = 0xFFFFFFFF;
    static constexpr uint32_t kFormatCount = 7;
    // Two bytes a pixel, grey and alpha: white glyph pages keep their coverage in half the memory.
    static constexpr uint32_t kFormatLuminanceAlpha = 6;

    enum eKind : uint8_t { kKindRunTime = 0, kKindPixels = 1, kKindWebPFile = 2 };

    TextureInfo() = default;
    TextureInfo(uint16_t _width, uint16_t _height, uint32_t _format)
        : m_width(_width), m_height(_height), m_format(_format)
    {
    }

    // Kind, format, width and height; false (logged with _name) when the blob is
    // cut short or names a kind, format or size no texture can have.
    virtual bool LoadFromBlob(Blob& _blob, const char* _name);
    // Descriptions are written by the pack writer tool, never by the engine.
    virtual void Serialise();
    virtual uint32_t GetTypeTag() const { return kTypeTag; }

    // 0 for an unset or unknown format.
    uint32_t GetBytesPerPixel() const { return GetBytesPerPixel(m_format); }
    static uint32_t GetBytesPerPixel(uint32_t _format);
    // GL format and type of a pixel format; false for an unknown one.
    static bool GetGLFormat(uint32_t _format, uint32_t& _glFormat, uint32_t& _glType);
    // Bytes of a width x height image in this format.
    uint64_t GetPixelBytes() const { return uint64_t(m_width) * m_height * GetBytesPerPixel(); }

    uint8_t GetKind() const { return m_kind; }
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    uint32_t GetFormat() const { return m_format; }

private:
    uint8_t m_kind = kKindRunTime;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint32_t m_format = kFormatUnset;
};

} // namespace Kelvane::Engine
