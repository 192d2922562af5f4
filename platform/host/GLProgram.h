#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace Kelvane::Host {

// Compiles and links a vertex and a fragment shader (GLSL ES "#version 100") into a program.
// 0 with the compiler's or linker's log in _error when either step fails.
GLuint BuildProgram(const char* _vertexSource, const char* _fragmentSource, std::string& _error);

} // namespace Kelvane::Host
