#pragma once
#include "engine/Graphics/Texture.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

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
    // Whether every texel that filtering may read for texture coordinates within the box is
    // fully opaque, as far as the last upload showed (blocks of kOpaqueBlock texels a side).
    bool OpaqueWithin(float _u0, float _v0, float _u1, float _v1) const;
    // Sampling the nearest texel instead of filtering: the renderer switches it for draws whose
    // texels fall one to one on pixels, where both give the same colours; an upload resets it.
    mutable bool nearest = false;

private:
    static constexpr uint32_t kOpaqueBlock = 4;

    // One bit a block, row by row, set where all its texels are opaque; a picture drawn blended
    // over them still hides what is under it, which lets held frames skip what a panel covers.
    void NoteOpaqueBlocks(const uint8_t* _pixels, uint32_t _width, uint32_t _rows);

    std::vector<uint64_t> m_opaqueBlocks;
    uint32_t m_blockColumns = 0;
    uint32_t m_blockRows = 0;
};

} // namespace Kelvane::Engine::Platform
