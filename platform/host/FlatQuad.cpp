/*
 * Fills a rectangle, given in view units with y pointing down, with one colour through a small
 * OpenGL ES program. Create must succeed before Draw, and both need a current GL context, as does
 * the destructor once a program exists.
 */
#include "platform/host/FlatQuad.h"

#include "platform/host/GLProgram.h"

namespace Kelvane::Host {

namespace {

// Maps the top-left origin to clip space and flips y: in a 200 by 100 view, (50, 25) becomes
// (-0.5, 0.5).
const char* const kVertexShader = "#version 100\n"
                                  "attribute vec2 position;\n"
                                  "uniform vec2 viewSize;\n"
                                  "void main() {\n"
                                  "  vec2 unit = position / viewSize;\n"
                                  "  gl_Position = vec4(unit.x * 2.0 - 1.0, 1.0 - unit.y * 2.0, 0.0, 1.0);\n"
                                  "}\n";

const char* const kFragmentShader = "#version 100\n"
                                    "precision mediump float;\n"
                                    "uniform vec4 colour;\n"
                                    "void main() { gl_FragColor = colour; }\n";

} // namespace

FlatQuad::~FlatQuad()
{
    if (m_program != 0)
        glDeleteProgram(m_program);
}

bool FlatQuad::Create(std::string& _error)
{
    m_program = BuildProgram(kVertexShader, kFragmentShader, _error);
    if (m_program == 0)
        return false;
    m_position = glGetAttribLocation(m_program, "position");
    m_viewSize = glGetUniformLocation(m_program, "viewSize");
    m_colour = glGetUniformLocation(m_program, "colour");
    return true;
}

void FlatQuad::Draw(int _viewWidth, int _viewHeight, float _x0, float _y0, float _x1, float _y1,
                    const float (&_rgba)[4]) const
{
    // Top left, top right, bottom left, bottom right: the order in which a strip's two triangles
    // fill the rectangle.
    const GLfloat corners[] = {_x0, _y0, _x1, _y0, _x0, _y1, _x1, _y1};
    glUseProgram(m_program);
    glUniform2f(m_viewSize, static_cast<float>(_viewWidth), static_cast<float>(_viewHeight));
    glUniform4fv(m_colour, 1, _rgba);
    // Client-side vertices: four corners are not worth a buffer object.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(m_position, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glEnableVertexAttribArray(m_position);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The attribute still points at the local array, which ends with this call; left enabled, a
    // later draw could read it.
    glDisableVertexAttribArray(m_position);
}

} // namespace Kelvane::Host
