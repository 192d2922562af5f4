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

// One friend in a list of friends to pick: the friend's picture and name, a tick
// that a tap toggles, and the icon of what the list offers (a gift, a sent gift,
// help). Names come from the network and are shown as plain text only.
class FriendWidget : public Button {
    KELVANE_CLASS(FriendWidget, Button)

public:
    // What the row offers; any other mode leaves the icons as they are.
    enum eMode : int32_t { eMode_Gift = 1, eMode_Help = 3, eMode_GiftRequest = 4, eMode_GiftSent = 7 };
    // A name at least this wide is cut.
    static constexpr float kMaxNameWidth = 220.0f;

    // A row placed and sized by the layout's button record, over _face, which
    // holds "NameLabel", "icon_tick", "Avatar", "icon_gift", "icon_sent_gift" and
    // "icon_help" (missing ones are skipped).
    FriendWidget(const Engine::String& _name, const GUIButton& _record, Dialog* _face);
    ~FriendWidget() override;

    bool OnTouchBegin(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    // Unless cancelled, toggles the tick and tells the new state.
    void OnTouchEnd(const Engine::Vec2& _touch, const Engine::Vec2& _local, bool _cancelled) override;

    void SetMode(int32_t _mode);
    int32_t GetMode() const { return m_mode; }
    void SetSelected(bool _selected);
    bool IsSelected() const { return m_selected; }
    // The name, cut to its longest start plus "..." narrower than kMaxNameWidth
    // when it is not.
    void SetName(const Engine::String& _name);
    const Engine::String& GetFriendName() const { return m_friendName; }
    void SetPictureUrl(const std::string& _url);
    // The friend's player account, which the list sends to.
    void SetAccountId(const std::string& _id) { m_accountId = _id; }
    const std::string& GetAccountId() const { return m_accountId; }

    // The tick was toggled by a tap, with its new state.
    Crosslane_Legacy::Signal1<bool> m_selectionChanged;

private:
    int32_t m_mode = eMode_Gift;
    bool m_selected = false;
    Engine::String m_friendName;
    std::string m_accountId;
    std::unique_ptr<LeaderboardScreenImage> m_picture;
    TextLabel* m_nameLabel = nullptr;
    Widget* m_tick = nullptr;
    Widget* m_avatar = nullptr;
    Widget* m_giftIcon = nullptr;
    Widget* m_sentGiftIcon = nullptr;
    Widget* m_helpIcon = nullptr;
};

} // namespace Kelvane::Fizzgrove
