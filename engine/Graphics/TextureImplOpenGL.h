#pragma once
#include "engine/Graphics/Texture.h"

#include <GLES2/gl2.h>

namespace Kelvane::Engine::Platform {

// The GL texture of a Texture. Made without a GL call (a worker may make it);
// Upload, on the main thread, creates the GL name and sends the owner's pixels.
class TextureImplOpenGL : public Texture::Impl {
public:
    static constexpr GLuint kNoName = 0xDEADBEEF;

    explicit TextureImplOpenGL(Texture* _owner) : owner(_owner) {}
    ~TextureImplOpenGL() override;
    TextureImplOpenGL(const TextureImplOpenGL&) = delete;
    TextureImplOpenGL& operator=(const TextureImplOpenGL&) = delete;

    void Upload() override;
    bool IsUploaded() const { return name != kNoName; }

    // Public like the GL handle it is: the renderer binds it.
    Texture* owner;
    GLuint name = kNoName;
    // Every texel fully opaque, as far as the last upload showed: drawn in opaque colours, it
    // needs no blending, which a software rasteriser pays for on every pixel.
    bool opaque = false;
    // Sampling the nearest texel instead of filtering: the renderer switches it for draws whose
    // texels fall one to one on pixels, where both give the same colours; an upload resets it.
    mutable bool nearest = false;
};

} // namespace Kelvane::Engine::Platform
