#include "engine/Graphics/TextureImplOpenGL.h"

#include "engine/Graphics/GLRenderer.h"

namespace Kelvane::Engine::Platform {

TextureImplOpenGL::~TextureImplOpenGL()
{
    if (IsUploaded()) {
        glDeleteTextures(1, &name);
        ForgetBoundTexture();
    }
}

void TextureImplOpenGL::Upload()
{
    const TextureInfo& info = owner->GetInfo();
    uint32_t glFormat = 0;
    uint32_t glType = 0;
    if (owner->GetPixels() == nullptr || !TextureInfo::GetGLFormat(info.GetFormat(), glFormat, glType))
        return;
    glActiveTexture(GL_TEXTURE0);
    if (!IsUploaded())
        glGenTextures(1, &name);
    // Bound outside the renderer's state cache, which must then forget its binding.
    glBindTexture(GL_TEXTURE_2D, name);
    ForgetBoundTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), info.GetWidth(), info.GetHeight(), 0, glFormat, glType,
                 owner->GetPixels());
}

} // namespace Kelvane::Engine::Platform
