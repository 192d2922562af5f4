#pragma once

#include "platform/host/TouchSlots.h"

#include <string>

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
        Layout,       // the window changed: the view lays itself out again
        OpenURL,      // text: an address handed to the app (dropped on the window, or --url)
        NotificationSettings, // flag: the user's answer to the notification permission request
        RemoteToken,  // flag: registered (text: the token's description) or failed (text: why)
        TextInput,    // text: typed into the focused text field (UTF-8)
        DeleteBackward, // Backspace in the focused text field
        Back,         // the device's back key: Escape in a window
    };

    Kind kind = Kind::None;
    TouchId touch;
    TouchPhase phase = TouchPhase::Began;
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
    bool flag = false;

    static HostEvent Of(Kind _kind) { return HostEvent{_kind, {}, TouchPhase::Began, 0.0f, 0.0f, {}, false}; }
    static HostEvent Carrying(Kind _kind, std::string _text, bool _flag = false)
    {
        return HostEvent{_kind, {}, TouchPhase::Began, 0.0f, 0.0f, std::move(_text), _flag};
    }
    static HostEvent Touched(const TouchId& _id, TouchPhase _phase, float _x, float _y)
    {
        return HostEvent{Kind::Touch, _id, _phase, _x, _y, {}, false};
    }
};

} // namespace Kelvane::Host
