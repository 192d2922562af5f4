#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "source/gui/Button.h"
#include "source/state/Message.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

struct GUIButton;
class Dialog;
class LeaderboardScreenImage;
class TextLabel;
class Widget;

// One row of the messages list: the sender's picture, a text, a tick and the icon
// of its kind. Only the tick takes taps; the row itself takes none.
class MessageWidget : public Button {
    KELVANE_CLASS(MessageWidget, Button)

public:
    // The row kinds, each showing one icon.
    enum eKind : int32_t {
        eKind_LifeReceived = 1,
        eKind_LifeOverCap = 2,
        eKind_LifeRequest = 3,
        eKind_LifeRequestAnswered = 4,
        eKind_HelpRequest = 5
    };

    // A row named _name placed and sized by the layout's button record, over _face.
    MessageWidget(const Engine::String& _name, const GUIButton& _record, Dialog* _face);
    ~MessageWidget() override;

    void SetText(const Engine::String& _text);
    // Empty without a text label.
    Engine::String GetText() const;
    void SetMessage(Message* _message) { m_Message = Engine::SharedPtr<Message>(_message); }
    Message* GetMessage() const { return m_Message.Get(); }
    void SetAvatarUrl(const std::string& _url);
    const std::string& GetAvatarUrl() const { return m_AvatarUrl; }
    // Kind 0 is a programming error.
    void SetKind(int32_t _kind);
    int32_t GetKind() const { return m_Kind; }
    bool IsTicked() const;
    void SetTicked(bool _ticked);
    bool IsSelectable() const { return m_Kind != eKind_LifeOverCap && m_Kind != eKind_LifeRequestAnswered; }

    bool OnTouchBegin(const Engine::Vec2& /*_touch*/, const Engine::Vec2& /*_local*/) override { return false; }

    // The tick was toggled, with its new state.
    Crosslane_Legacy::Signal1<bool> m_TickChanged;

private:
    void OnTick(const Engine::String& _button);

    TextLabel* m_Text = nullptr;
    Button* m_Tick = nullptr;
    Widget* m_TickImage = nullptr;
    Widget* m_Avatar = nullptr;
    Widget* m_HelpIcon = nullptr;
    Widget* m_GiftIcon = nullptr;
    Widget* m_SentGiftIcon = nullptr;
    Widget* m_LifeRequestIcon = nullptr;
    Widget* m_LifeRequestGreyIcon = nullptr;
    Engine::SharedPtr<Message> m_Message;
    int32_t m_Kind = eKind_LifeReceived;
    Engine::TextureDrawerImageDelayed* m_AvatarDrawer = nullptr;
    std::unique_ptr<LeaderboardScreenImage> m_AvatarImage;
    std::string m_AvatarUrl;
};

} // namespace Kelvane::Fizzgrove
