#pragma once

#include "platform/host/TouchSlots.h"

namespace Kelvane::Host {

// What the system tells the app, already in the host's terms.
struct HostEvent
{
    enum class Kind
    {
        None,
        Touch,        // touch, phase, x, y (view pixels)
        BecomeActive, // the app has the input focus
        ResignActive, // the app lost it
        Quit,         // the user closed the app
    };

    Kind kind = Kind::None;
    TouchId touch;
    TouchPhase phase = TouchPhase::Began;
    float x = 0.0f;
    float y = 0.0f;

    static HostEvent Of(Kind _kind) { return HostEvent{_kind, {}, TouchPhase::Began, 0.0f, 0.0f}; }
    static HostEvent Touched(const TouchId& _id, TouchPhase _phase, float _x, float _y)
    {
        return HostEvent{Kind::Touch, _id, _phase, _x, _y};
    }
};

} // namespace Kelvane::Host
