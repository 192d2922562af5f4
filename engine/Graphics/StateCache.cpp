/*
 * Mirrors part of the GL state in members and compares each request with them, so that a repeated
 * value returns before GL is reached. A differing value is passed on and stored for the next
 * comparison. Reset rewrites only the members and makes no GL call.
 */
#include "engine/Graphics/StateCache.h"

namespace Kelvane::Engine::Platform {

void StateCache::Reset()
{
    // No bind passes this value in normal use, so the first one after a reset reaches GL, even a
    // bind of name 0.
    m_framebuffer = kUnknown;
    m_renderbuffer = kUnknown;
    m_texture = kUnknown;
    m_samplerUnit = kUnknown;
    m_clearColour = Colour(uint8_t(0), uint8_t(0), uint8_t(255), uint8_t(255));
    // Believed on, so that the first frame start switches them off.
    m_depthTest = true;
    m_dither = true;
    m_cullFace = true;
    m_blend = false;
    m_blendFunc = {0, 0};
}

void StateCache::BindFramebuffer(GLuint _name)
{
    if (_name == m_framebuffer)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, _name);
    m_framebuffer = _name;
}

void StateCache::BindRenderbuffer(GLuint _name)
{
    if (_name == m_renderbuffer)
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, _name);
    m_renderbuffer = _name;
}

void StateCache::BindTexture(GLuint _name)
{
    if (_name == m_texture)
        return;
    glBindTexture(GL_TEXTURE_2D, _name);
    m_texture = _name;
}

void StateCache::SetSamplerUnit(GLint _location, GLuint _unit)
{
    if (_unit == m_samplerUnit)
        return;
    glUniform1i(_location, GLint(_unit));
    m_samplerUnit = _unit;
}

void StateCache::SetBlendFunc(const BlendFunc& _func)
{
    if (_func.source == m_blendFunc.source && _func.destination == m_blendFunc.destination)
        return;
    glBlendFunc(_func.source, _func.destination);
    m_blendFunc = _func;
}

bool StateCache::SetClearColour(const Colour& _colour)
{
    if (_colour == m_clearColour)
        return false;
    m_clearColour = _colour;
    glClearColor(_colour.GetR(), _colour.GetG(), _colour.GetB(), _colour.GetA());
    return true;
}

// _state refers to the caller's own member, so this one body serves the four switches; storing _on
// last keeps that member in step with GL.
void StateCache::Switch(GLenum _cap, bool& _state, bool _on)
{
    if (_state == _on)
        return;
    if (_on)
        glEnable(_cap);
    else
        glDisable(_cap);
    _state = _on;
}

} // namespace Kelvane::Engine::Platform
