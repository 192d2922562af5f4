#include "engine/Graphics/Texture.h"

#include "engine/Graphics/GLRenderer.h"

namespace Kelvane::Engine {

Texture::Texture()
{
    for (int32_t mode = 0; mode < Material::kModeCount; ++mode)
        m_materials[mode] = Material::Create(this, mode);
}

Texture::~Texture()
{
    if (m_uploaded)
        glDeleteTextures(1, &m_platform.name);
    Platform::ForgetBoundTexture();
    for (Material* material : m_materials)
        delete material;
}

void Texture::UploadRGBA(int32_t _width, int32_t _height, const uint8_t* _pixels)
{
    if (!m_uploaded)
        glGenTextures(1, &m_platform.name);
    // Bound outside the state cache, which must then forget its binding.
    glBindTexture(GL_TEXTURE_2D, m_platform.name);
    Platform::ForgetBoundTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, _pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_platform.width = _width;
    m_platform.height = _height;
    m_uploaded = true;
}

} // namespace Kelvane::Engine
