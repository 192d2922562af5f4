#pragma once
#include "engine/Core/Class.h"
#include "engine/Graphics/Material.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace Kelvane::Engine {

namespace Platform {
// The GL side of a texture: its name and size once uploaded.
struct TextureImplOpenGL {
    GLuint name;
    int32_t width;
    int32_t height;
};
} // namespace Platform

// An image in GPU memory with the six materials (one per mode) that draws refer to.
class Texture : public Object {
    KELVANE_CLASS(Texture, Object)

public:
    Texture();
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads RGBA pixels, rows from the top; replaces an earlier upload.
    void UploadRGBA(int32_t _width, int32_t _height, const uint8_t* _pixels);
    // Null until uploaded: draws with the texture are skipped meanwhile.
    const Platform::TextureImplOpenGL* GetPlatformTexture() const { return m_uploaded ? &m_platform : nullptr; }
    Material* GetMaterial(uint32_t _mode) const { return m_materials[_mode < Material::kModeCount ? _mode : 1]; }

private:
    Platform::TextureImplOpenGL m_platform{0, 0, 0};
    bool m_uploaded = false;
    Material* m_materials[Material::kModeCount];
};

} // namespace Kelvane::Engine
