/*
 * SDL events are built by hand, put through TranslateSdlEvent and compared with the HostEvent that
 * comes out, so no window or input device is needed. Small helpers fill in just the fields a
 * translation depends on, and ExpectTouch checks a whole touch result. The last test goes one step
 * further and passes translated events to a HostApplication, to see typed text reach whichever
 * text field has the focus.
 */
#include "platform/host/HostApplication.h"
#include "platform/host/SdlEvents.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace Kelvane::Host {
namespace {

// A window of 375 x 667 points on a doubled display.
const WindowMetrics kDoubled{2.0f, 750, 1334};

// The event is zeroed first, so fields not set here have known values. _which tells a real mouse
// from SDL_TOUCH_MOUSEID, the id SDL gives to mouse events it makes from touches.
SDL_Event MouseButton(Uint32 _type, Uint8 _button, int _x, int _y, Uint32 _which = 0)
{
    SDL_Event event{};
    event.type = _type;
    event.button.button = _button;
    event.button.x = _x;
    event.button.y = _y;
    event.button.which = _which;
    return event;
}

// _buttons is the mask of buttons held during the move; 0 is a mouse that only hovers.
SDL_Event MouseMotion(Uint32 _buttons, int _x, int _y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = _buttons;
    event.motion.x = _x;
    event.motion.y = _y;
    return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not in points as for the
// mouse.
SDL_Event Finger(Uint32 _type, SDL_TouchID _device, SDL_FingerID _finger, float _x, float _y)
{
    SDL_Event event{};
    event.type = _type;
    event.tfinger.touchId = _device;
    event.tfinger.fingerId = _finger;
    event.tfinger.x = _x;
    event.tfinger.y = _y;
    return event;
}

SDL_Event WindowEvent(Uint8 _what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = _what;
    return event;
}

void ExpectTouch(const HostEvent& _event, TouchId _id, TouchPhase _phase, float _x, float _y)
{
    // A failed ASSERT leaves only this helper, so the fields of an event of another kind are not
    // compared, while the calling test carries on with its next check.
    ASSERT_EQ(_event.kind, HostEvent::Kind::Touch);
    EXPECT_EQ(_event.touch, _id);
    EXPECT_EQ(_event.phase, _phase);
    EXPECT_FLOAT_EQ(_event.x, _x);
    EXPECT_FLOAT_EQ(_event.y, _y);
}

TEST(SdlEvents, TheLeftMouseButtonIsAFingerInPixels)
{
    const TouchId mouse{kMouseTouchDevice, 0};
    // Mouse positions come in points and are multiplied by the scale of 2, so 10,20 becomes 20,40.
    ExpectTouch(TranslateSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), kDoubled), mouse,
                TouchPhase::Began, 20.0f, 40.0f);
    ExpectTouch(TranslateSdlEvent(MouseMotion(SDL_BUTTON_LMASK, 11, 21), kDoubled), mouse, TouchPhase::Moved, 22.0f,
                42.0f);
    ExpectTouch(TranslateSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22), kDoubled), mouse,
                TouchPhase::Ended, 24.0f, 44.0f);
}

TEST(SdlEvents, FingersAreTouchesInPixels)
{
    // Fractions are multiplied by the size in pixels, with no further scaling: 0.5 * 750 = 375 and
    // 0.25 * 1334 = 333.5. Device and finger together make the touch id.
    ExpectTouch(TranslateSdlEvent(Finger(SDL_FINGERDOWN, 3, 5, 0.5f, 0.25f), kDoubled), TouchId{3, 5},
                TouchPhase::Began, 375.0f, 333.5f);
    ExpectTouch(TranslateSdlEvent(Finger(SDL_FINGERMOTION, 3, 5, 0.0f, 1.0f), kDoubled), TouchId{3, 5},
                TouchPhase::Moved, 0.0f, 1334.0f);
    ExpectTouch(TranslateSdlEvent(Finger(SDL_FINGERUP, 3, 6, 1.0f, 0.0f), kDoubled), TouchId{3, 6},
                TouchPhase::Ended, 750.0f, 0.0f);
}

TEST(SdlEvents, LifecycleAndIgnoredEvents)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    SDL_Event escape = key;
    escape.key.keysym.sym = SDLK_ESCAPE;
    // A key held down makes SDL send repeated key events with repeat set; only the first press may
    // count as Back, or one long press would go back several times.
    SDL_Event heldEscape = escape;
    heldEscape.key.repeat = 1;
    struct Case
    {
        const char* name;
        SDL_Event event;
        HostEvent::Kind kind;
    };
    // SDL can report one press twice, as a touch and as a mouse button. The copies made from the
    // other device must give None, or a single press would arrive as two touches.
    const Case cases[] = {
        {"quit", quit, HostEvent::Kind::Quit},
        {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), HostEvent::Kind::BecomeActive},
        {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), HostEvent::Kind::ResignActive},
        {"window moved", WindowEvent(SDL_WINDOWEVENT_MOVED), HostEvent::Kind::None},
        {"window resized", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), HostEvent::Kind::Layout},
        {"key", key, HostEvent::Kind::None},
        {"escape", escape, HostEvent::Kind::Back},
        {"escape held down", heldEscape, HostEvent::Kind::None},
        {"right button", MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1), HostEvent::Kind::None},
        {"hovering mouse", MouseMotion(0, 1, 1), HostEvent::Kind::None},
        {"mouse made from a touch", MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
         HostEvent::Kind::None},
        {"touch made from the mouse", Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f),
         HostEvent::Kind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateSdlEvent(c.event, kDoubled).kind, c.kind) << c.name;
}

TEST(SdlEvents, DroppedTextIsAnAddressToOpen)
{
    // SDL's file field is a pointer to non-const char, hence an array instead of a string literal.
    // For a text drop it holds the dropped text.
    char text[] = "https://example.org/x";
    SDL_Event drop{};
    drop.type = SDL_DROPTEXT;
    drop.drop.file = text;
    const HostEvent event = TranslateSdlEvent(drop, kDoubled);
    EXPECT_EQ(event.kind, HostEvent::Kind::OpenURL);
    EXPECT_EQ(event.text, "https://example.org/x");
    // A drop without text must be ignored, since a string cannot be built from a null pointer.
    drop.drop.file = nullptr;
    EXPECT_EQ(TranslateSdlEvent(drop, kDoubled).kind, HostEvent::Kind::None);
}

TEST(SdlEvents, TypingAndBackspaceEditTheFocusedTextField)
{
    HostApplication host;
    Platform::TextField field;
    Platform::TextField other;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // The bytes are UTF-8 for three characters: h, then U+00E9 in two bytes and U+1F600 in four.
    // The field holds UTF-16, where the last one takes two code units.
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "h\xC3\xA9\xF0\x9F\x98\x80");
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;

    host.Dispatch(TranslateSdlEvent(typed, kDoubled)); // no field has the focus
    // The field is never handed to the host; taking the focus is enough for typed text to reach
    // it. The text sent before this is lost, not saved up, as the single copy below shows.
    field.BecomeFirstResponder();
    host.Dispatch(TranslateSdlEvent(typed, kDoubled));
    EXPECT_EQ(field.GetText(), u"h\u00E9\U0001F600");
    host.Dispatch(TranslateSdlEvent(backspace, kDoubled));
    EXPECT_EQ(field.GetText(), u"h\u00E9"); // the pair of code units goes at once
    other.BecomeFirstResponder();
    // Backspace now goes to the other field. That one is empty and stays so, and the first keeps
    // its text.
    host.Dispatch(TranslateSdlEvent(backspace, kDoubled));
    EXPECT_EQ(field.GetText(), u"h\u00E9");
    EXPECT_TRUE(other.GetText().empty());
}

} // namespace
} // namespace Kelvane::Host
