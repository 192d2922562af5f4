/*
 * Turns two GLSL sources into a linked program, or into 0 and a message. BuildProgram compiles the
 * vertex shader, then the fragment shader, links them and checks the result; a failing step
 * deletes the GL objects made so far, so the caller owns only a program it gets back. The calls
 * need a current GL context.
 */
#include "platform/host/GLProgram.h"

#include <vector>

namespace Kelvane::Host {

namespace {

std::string InfoLog(GLuint _object, bool _isProgram)
{
    GLint length = 0;
    if (_isProgram)
        glGetProgramiv(_object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(_object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in this length, so 1 means an empty log just as 0 does.
    if (length <= 1)
        return "no log";
    std::vector<char> text(static_cast<std::size_t>(length));
    if (_isProgram)
        glGetProgramInfoLog(_object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(_object, length, nullptr, text.data());
    return text.data();
}

GLuint Compile(GLenum _type, const char* _source, std::string& _error)
{
    const GLuint shader = glCreateShader(_type);
    glShaderSource(shader, 1, &_source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_FALSE)
    {
        // The log belongs to the shader object, so it is read before the deletion.
        _error = std::string(_type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader failed to compile: "
                 + InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint BuildProgram(const char* _vertexSource, const char* _fragmentSource, std::string& _error)
{
    const GLuint vertex = Compile(GL_VERTEX_SHADER, _vertexSource, _error);
    if (vertex == 0)
        return 0;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, _fragmentSource, _error);
    if (fragment == 0)
    {
        // Not attached to a program yet, the vertex shader has to be freed here.
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps the shaders alive as long as it needs them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE)
    {
        _error = "shader program failed to link: " + InfoLog(program, true);
        glDeleteProgram(program);
        program = 0;
    }
    return program;
}

} // namespace Kelvane::Host
