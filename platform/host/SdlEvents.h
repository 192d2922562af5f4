#pragma once

#include "platform/host/HostEvent.h"

#include <SDL.h>

#include <cstdint>

namespace Kelvane::Host {

// The touch devices of our own: the mouse's left button is one finger, a touch script's
// fingers another device.
constexpr std::int64_t kMouseTouchDevice = INT64_MIN;
constexpr std::int64_t kScriptTouchDevice = INT64_MIN + 1;

// The window's geometry that event positions are converted with.
struct WindowMetrics
{
    float contentScale = 1.0f; // pixels per window point (mouse positions come in points)
    int pixelWidth = 0;        // the drawable size (finger positions come as fractions of it)
    int pixelHeight = 0;
};

// One SDL event as a host event: the left mouse button and every finger become touches in
// view pixels, focus changes become activation changes, closing becomes quit, a resize
// becomes a layout pass, a text or file dropped on the window an address to open, typed text
// and Backspace edits of the focused text field; everything
// else (and mouse events SDL makes up from touches) is Kind::None. The caller still frees a
// drop's text.
HostEvent TranslateSdlEvent(const SDL_Event& _event, const WindowMetrics& _metrics);

} // namespace Kelvane::Host
