#pragma once
#include "engine/Signals/Signal.h"
#include "source/gui/Button.h"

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

// One friend of the friends list: the friend's picture and name and a tick. A tap
// anywhere on the row toggles the tick.
class FriendWidget : public Button {
    KELVANE_CLASS(FriendWidget, Button)

public:
    // A row named _name sized by the layout's button record, over _face.
    FriendWidget(const Engine::String& _name, const GUIButton& _record, Dialog* _face);
    ~FriendWidget() override;

    void SetName(const std::string& _name);
    Engine::String GetNameText() const;
    void SetPictureUrl(const std::string& _url);
    const std::string& GetPictureUrl() const { return m_PictureUrl; }
    void SetAccountId(const std::string& _id) { m_AccountId = _id; }
    const std::string& GetAccountId() const { return m_AccountId; }
    // What the row offers: 1 a life to send, 3 a gate request, 4 a life request.
    void SetKind(int32_t _kind) { m_Kind = _kind; }
    int32_t GetKind() const { return m_Kind; }
    bool IsTicked() const { return m_Ticked; }
    // Sets the tick without reporting it.
    void SetTicked(bool _ticked);

    // The player toggled the tick, with its new state.
    Crosslane_Legacy::Signal1<bool> m_Toggled;

private:
    void OnTapped(const Engine::String& _button);

    TextLabel* m_Name = nullptr;
    Widget* m_Tick = nullptr;
    bool m_Ticked = false;
    int32_t m_Kind = 0;
    std::string m_AccountId;
    std::string m_PictureUrl;
    Engine::TextureDrawerImageDelayed* m_PictureDrawer = nullptr;
    std::unique_ptr<LeaderboardScreenImage> m_Picture;
};

} // namespace Kelvane::Fizzgrove
