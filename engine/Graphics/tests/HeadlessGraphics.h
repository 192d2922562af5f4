#pragma once
#include "engine/Core/Colour.h"
#include "platform/host/GLView.h"

#include <memory>

namespace Kelvane::Engine::Testing {

// One offscreen GL view for the whole test program, with the game's shaders
// loaded and the renderer initialised over it; null (and a skipped test) when
// this machine cannot give an offscreen context. Its context is current on return.
Host::GLView* GetHeadlessView();
constexpr int kViewWidth = 64;
constexpr int kViewHeight = 48;

// Reads one pixel of what the frame buffer holds now (origin top left).
Colour ReadPixel(int _x, int _y);

// The source tree's assets folder as the bundle, where the shaders are.
void UseAssetsAsBundle();

} // namespace Kelvane::Engine::Testing
