/*
 * Turns one SDL event into one host event and keeps no state between calls. Mouse and finger input
 * go through two helpers that bring their different units to view pixels, using the metrics passed
 * in, so these must match the window's current geometry. A case that breaks out of the switch ends
 * in the default event at the bottom.
 */
#include "platform/host/SdlEvents.h"

namespace Kelvane::Host {

namespace {

// The mouse has one fixed finger id, so press, drag and release form a single touch. A press at
// point 100 with a content scale of 2 lands on pixel 200.
HostEvent MouseTouch(TouchPhase _phase, int _x, int _y, const WindowMetrics& _metrics)
{
    return HostEvent::Touched(TouchId{kMouseTouchDevice, 0}, _phase, static_cast<float>(_x) * _metrics.contentScale,
                              static_cast<float>(_y) * _metrics.contentScale);
}

// An x of 0.5 on a drawable 1920 pixels wide gives 960; contentScale plays no part.
HostEvent FingerTouch(TouchPhase _phase, const SDL_TouchFingerEvent& _finger, const WindowMetrics& _metrics)
{
    return HostEvent::Touched(TouchId{_finger.touchId, _finger.fingerId}, _phase, _finger.x * _metrics.pixelWidth,
                              _finger.y * _metrics.pixelHeight);
}

} // namespace

HostEvent TranslateSdlEvent(const SDL_Event& _event, const WindowMetrics& _metrics)
{
    switch (_event.type)
    {
    case SDL_QUIT:
        return HostEvent::Of(HostEvent::Kind::Quit);
    case SDL_WINDOWEVENT:
        if (_event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            return HostEvent::Of(HostEvent::Kind::BecomeActive);
        if (_event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            return HostEvent::Of(HostEvent::Kind::ResignActive);
        if (_event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || _event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
            return HostEvent::Of(HostEvent::Kind::Layout);
        break;
    case SDL_DROPTEXT:
    case SDL_DROPFILE:
        if (_event.drop.file == nullptr)
            break;
        return HostEvent::Carrying(HostEvent::Kind::OpenURL, _event.drop.file);
    case SDL_TEXTINPUT:
        return HostEvent::Carrying(HostEvent::Kind::TextInput, _event.text.text);
    case SDL_KEYDOWN:
        if (_event.key.keysym.sym == SDLK_BACKSPACE)
            return HostEvent::Of(HostEvent::Kind::DeleteBackward);
        // Repeats count for Backspace, so holding it keeps deleting, but a held Escape goes back
        // only once.
        if ((_event.key.keysym.sym == SDLK_ESCAPE || _event.key.keysym.sym == SDLK_AC_BACK) && _event.key.repeat == 0)
            return HostEvent::Of(HostEvent::Kind::Back);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // A mouse event that SDL derived from a finger is dropped, or that finger would count as
        // two touches.
        if (_event.button.which == SDL_TOUCH_MOUSEID || _event.button.button != SDL_BUTTON_LEFT)
            break;
        return MouseTouch(_event.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                          _event.button.x, _event.button.y, _metrics);
    case SDL_MOUSEMOTION:
        // Hovering is no touch: passed on, it would begin one in TouchSlots, which starts an
        // unknown finger on a move.
        if (_event.motion.which == SDL_TOUCH_MOUSEID || (_event.motion.state & SDL_BUTTON_LMASK) == 0)
            break;
        return MouseTouch(TouchPhase::Moved, _event.motion.x, _event.motion.y, _metrics);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // The reverse case: these fingers come from the mouse, which has its own cases above.
        if (_event.tfinger.touchId == SDL_MOUSE_TOUCHID)
            break;
        return FingerTouch(_event.type == SDL_FINGERDOWN     ? TouchPhase::Began
                           : _event.type == SDL_FINGERMOTION ? TouchPhase::Moved
                                                             : TouchPhase::Ended,
                           _event.tfinger, _metrics);
    default:
        break;
    }
    return HostEvent{};
}

} // namespace Kelvane::Host
