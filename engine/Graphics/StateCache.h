#pragma once
#include "engine/Core/Colour.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace Kelvane::Engine::Platform {

struct BlendFunc {
    GLenum source;
    GLenum destination;
};

// What the renderer believes the GL state to be, so that redundant calls are
// skipped. It stays right only while every binding goes through it.
class StateCache {
public:
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;

    StateCache() { Reset(); }
    void Reset();

    // Each issues its GL call only when the value differs from the cached one.
    void BindFramebuffer(GLuint _name);
    void BindRenderbuffer(GLuint _name);
    void BindTexture(GLuint _name);
    void SetSamplerUnit(GLint _location, GLuint _unit);
    void SetBlendFunc(const BlendFunc& _func);
    // Sets the clear colour; true when it changed (glClearColor was issued).
    bool SetClearColour(const Colour& _colour);
    // A binding made outside the cache (a texture upload): the next bind is issued again.
    void ForgetTexture() { m_texture = kUnknown; }

    // The four switches: Enable/Disable go to GL only on a change.
    void SetDepthTest(bool _on) { Switch(GL_DEPTH_TEST, m_depthTest, _on); }
    void SetDither(bool _on) { Switch(GL_DITHER, m_dither, _on); }
    void SetCullFace(bool _on) { Switch(GL_CULL_FACE, m_cullFace, _on); }
    void SetBlend(bool _on) { Switch(GL_BLEND, m_blend, _on); }

    GLuint GetFramebuffer() const { return m_framebuffer; }
    GLuint GetTexture() const { return m_texture; }
    const Colour& GetClearColour() const { return m_clearColour; }
    BlendFunc GetBlendFunc() const { return m_blendFunc; }
    bool IsBlendOn() const { return m_blend; }

private:
    static void Switch(GLenum _cap, bool& _state, bool _on);

    GLuint m_framebuffer;
    GLuint m_renderbuffer;
    GLuint m_texture;
    GLuint m_samplerUnit;
    Colour m_clearColour;
    bool m_depthTest;
    bool m_dither;
    bool m_cullFace;
    bool m_blend;
    BlendFunc m_blendFunc;
};

} // namespace Kelvane::Engine::Platform
