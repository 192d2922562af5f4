#pragma once
#include "engine/Core/Class.h"
#include "engine/Graphics/Material.h"
#include "engine/Graphics/TextureInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kelvane::Engine {

class Blob;
class ByteArray;
class DecodedImage;

namespace Platform {
class TextureImplOpenGL;
}

// An image in GPU memory with the six materials (one per mode) that draws refer
// to. Pack textures read their description and pixels (or the name of a WebP
// file) from a "Txtr" blob; others are decoded at run time from JPEG, PNG or WebP
// bytes. Decoding may run on a worker; uploads run on the main thread. Pixels lying
// in a pack's mapped file are uploaded when first drawn: a pack's pages that a
// screen never draws take no memory in the driver.
class Texture : public Object {
    KELVANE_CLASS(Texture, Object)

public:
    static constexpr uint32_t kTypeTag = MakeTypeTag('T', 'x', 't', 'r');
    enum eOrigin : uint32_t { kOriginBlob = 0, kOriginJPEG = 1, kOriginPNG = 2, kOriginWebP = 3, kOriginWebPFile = 4 };

    // The platform side of a texture.
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual void Upload() = 0;
    };

    Texture();
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // False (logged) when the description or pixels do not fit the blob, or the
    // WebP file it names is missing or differs from the description. With a keeper
    // of the blob's memory set, the pixels stay there until first drawn.
    virtual bool LoadFromBlob(Blob& _blob);
    // Keeps the memory of the blob read next (a pack's mapped file) past its reading.
    void SetBlobKeeper(std::shared_ptr<const uint8_t> _keeper) { m_blobKeeper = std::move(_keeper); }
    virtual void Serialise() {}
    virtual uint32_t GetTypeTag() const { return kTypeTag; }

    // A new platform texture (no GL call until Upload, so safe on a worker), then the materials.
    void CreatePlatformTexture();
    void CreateMaterials();
    Material* GetMaterial(uint32_t _mode) const { return m_materials[_mode < Material::kModeCount ? _mode : 1]; }
    // Uploads pixels in the info's size and format now; the caller keeps the memory.
    void UploadPixels(const uint8_t* _pixels);
    // Frees the pixels kept for a deferred upload.
    void ReleasePixels();
    // Decodes the WebP file and uploads it; false (logged) when it cannot be read
    // or is not the size and format given.
    bool LoadFile(uint16_t _width, uint16_t _height, const String& _path);
    // RGBA pixels of a run-time picture, uploaded now.
    void UploadRGBA(int32_t _width, int32_t _height, const uint8_t* _pixels);

    // Decoded run-time pictures: into _texture when given, else a new texture;
    // null (logged) when the bytes are not a picture this decoder takes. Without
    // _uploadNow the pixels are kept: the owner calls CreatePlatformTexture,
    // Upload of the platform texture on the main thread, then ReleasePixels.
    static Texture* FromJPEG(const String& _name, const ByteArray& _bytes, Texture* _texture, bool _uploadNow);
    static Texture* FromPNG(const String& _name, const ByteArray& _bytes, Texture* _texture);
    static Texture* FromWebP(const String& _name, const ByteArray& _bytes, Texture* _texture, bool _uploadNow);
    static bool IsJPEG(const uint8_t* _bytes, size_t _length);
    static bool IsPNG(const uint8_t* _bytes, size_t _length);

    // Folder prefix of the WebP files packs name; localisation sets it.
    static void SetPathPrefix(const String& _prefix);
    static const String& GetPathPrefix();

    // For drawing: pixels waiting in their pack are uploaded now. Null until the pixels are
    // uploaded (a picture still decoding): draws with the texture are skipped meanwhile.
    const Platform::TextureImplOpenGL* GetPlatformTexture();
    Impl* GetImpl() const { return m_pImpl; }
    const TextureInfo& GetInfo() const { return m_info; }
    const uint8_t* GetPixels() const { return m_pPixels; }
    const String& GetName() const { return m_name; }
    uint32_t GetOrigin() const { return m_origin; }
    uint8_t GetUVShiftX() const { return m_uvShiftX; }
    uint8_t GetUVShiftY() const { return m_uvShiftY; }
    float GetInvWidth() const { return m_invWidth; }
    float GetInvHeight() const { return m_invHeight; }
    // The rows from the top that anything draws from (an atlas's pictures reach no further);
    // 0 when not known, so that the whole height counts.
    uint32_t GetRowsInUse() const { return m_rowsInUse; }
    void SetRowsInUse(uint32_t _rows) { m_rowsInUse = _rows; }

    // Doublings that take a size to at least 4,096 (texel << shift) / 4,096 is the coordinate.
    static uint8_t ComputeUVShift(uint32_t _size);
    // The whole width or height in shifted texels, which shifted texels divide by to give the
    // coordinate: 4,096 for a power of two, more for another size (a 640-wide picture's edge
    // is 5,120), which dividing by 4,096 would push past the edge.
    float GetUVUnitsX() const { return UVUnits(m_info.GetWidth(), m_uvShiftX); }
    float GetUVUnitsY() const { return UVUnits(m_info.GetHeight(), m_uvShiftY); }

private:
    static float UVUnits(uint32_t _size, uint8_t _shift) { return _size != 0 ? float(_size << _shift) : 4096.0f; }
    // Makes or refills the texture for a decoded picture, then uploads or keeps it.
    static Texture* FromDecoded(const String& _name, DecodedImage& _image, Texture* _texture, uint32_t _origin,
                                bool _uploadNow);
    void ComputeUVShifts();

    uint8_t* m_pPixels = nullptr;
    // Pixels in a pack's mapped file, uploaded by the first draw; the keeper holds the file.
    const uint8_t* m_pWaitingPixels = nullptr;
    std::shared_ptr<const uint8_t> m_blobKeeper;
    float m_invWidth = 0.0f;
    float m_invHeight = 0.0f;
    uint8_t m_uvShiftX = 0;
    uint8_t m_uvShiftY = 0;
    uint32_t m_rowsInUse = 0;
    TextureInfo m_info;
    Impl* m_pImpl = nullptr;
    Material* m_materials[Material::kModeCount] = {};
    String m_name;
    uint32_t m_origin = kOriginBlob;
};

} // namespace Kelvane::Engine

// The renderer binds the GL side of the textures it draws.
#include "engine/Graphics/TextureImplOpenGL.h"
