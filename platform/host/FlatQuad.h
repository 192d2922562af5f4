#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace Kelvane::Host {

// Draws solid rectangles in view pixels (origin top left) with plain OpenGL ES 2: the host's
// own test picture and pixel tests, not the engine's renderer.
class FlatQuad
{
public:
    FlatQuad() = default;
    ~FlatQuad();
    FlatQuad(const FlatQuad&) = delete;
    FlatQuad& operator=(const FlatQuad&) = delete;

    // Builds the shader program in the current context; false with the reason in _error.
    bool Create(std::string& _error);
    // Fills [x0, x1) x [y0, y1) of a view of that size with the colour (RGBA, 0 to 1).
    void Draw(int _viewWidth, int _viewHeight, float _x0, float _y0, float _x1, float _y1,
              const float (&_rgba)[4]) const;

private:
    GLuint m_program = 0;
    GLint m_position = -1;
    GLint m_viewSize = -1;
    GLint m_colour = -1;
};

} // namespace Kelvane::Host
