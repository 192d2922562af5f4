#pragma once
#include "engine/Core/String.h"
#include "engine/Signals/Delegate.h"
#include "source/gui/GUIScreen.h"

namespace Kelvane::Fizzgrove {

class Button;
class Scene;
class Widget;

// The picture inside the layout's frame "news_image" (the frame itself where it holds
// none) that marks where a news screen's feed goes; null without a frame.
Widget* FindNewsFrameImage(Scene* _layout);

// The frame in which the adverts service draws a news screen's feed: the widget
// "news_image" inside the frame "news_image" of the layout, in screen pixels
// {left, top, right, bottom}, centred on the widget's origin. False without a layout or frame.
bool GetNewsFrameRect(Scene* _layout, float (&_rect)[4]);

// The news popup: a frame in which the adverts service draws the pause feed. Its opener
// sets the place it was opened from and up to three callbacks on every showing; they are
// forgotten when the layout goes. While it is not closable its back button is hidden and
// a back request only runs the opener's back callback, so the opener closes it.
class NewsScreen : public GUIScreen {
    KELVANE_CLASS(NewsScreen, GUIScreen)

public:
    using Callback = Crosslane_Legacy::Delegate<void>;
    static constexpr const char* kLayoutName = "screen_news.json";

    NewsScreen();

    void SetSource(const Engine::String& _source) { m_source = _source; }
    const Engine::String& GetSource() const { return m_source; }
    void SetClosable(bool _closable) { m_closable = _closable; }
    bool IsClosable() const { return m_closable; }
    // Run as the layout is built (shown), as the closing starts (closed), on a back request (back).
    void SetOnShown(const Callback& _callback) { m_onShown = _callback; }
    void SetOnClosed(const Callback& _callback) { m_onClosed = _callback; }
    void SetOnBack(const Callback& _callback) { m_onBack = _callback; }
    void ClearCallbacks();
    bool GetNewsRect(float (&_rect)[4]) const { return GetNewsFrameRect(GetLayout(), _rect); }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // Shows the pause feed once slid in; hides it as the closing starts, then runs the closed callback.
    void OnTransitionInDone() override;
    void OnTransitionOutStarted() override;
    // The back callback, then, while closable, the popup closes.
    void OnBack(const Engine::String& _source) override;
    // While it is not closable, a touch beside its panel is a back request, as the back key's:
    // a player without one leaves by the opener's way. Every touch stops here.
    bool OnTouchBegin(const Engine::Vec2& _position) override;

private:
    Engine::String m_source = "unknown";
    bool m_closable = true;
    Callback m_onShown;
    Callback m_onClosed;
    Callback m_onBack;
    Button* m_backButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
