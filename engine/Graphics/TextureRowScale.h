#pragma once
#include <GLES2/gl2.h>

namespace Kelvane::Engine::Platform {

// Atlas pages are a power of two tall and often hold their pictures in the top rows only: the
// upload stores the rows down to the last one with anything visible, and the renderer scales V
// by described over stored height for the texture it binds. Textures stored whole have scale 1.
void SetTextureRowScale(GLuint _name, float _scale);
float GetTextureRowScale(GLuint _name);

} // namespace Kelvane::Engine::Platform
