#pragma once
#include "engine/Core/String.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "source/gui/Widget.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

class Button;
class LeaderboardScreenImage;
class TextLabel;

// One row of a friends leaderboard around a bar from a layout: the friend's
// picture, rank, name and score, and a button that sends the friend a life and
// then gives way to a gift-sent marker. Names and pictures come from the
// network: names show as plain text, pictures only as decoded images. The row
// answers the Widget class.
class HudLeaderBoardWidget : public Widget {

public:
    // Binds the bar's children by name; missing ones are logged and skipped.
    explicit HudLeaderBoardWidget(Widget* _bar);
    ~HudLeaderBoardWidget() override;

    void SetPictureUrl(const std::string& _url);
    void SetPictureVisible(bool _visible);
    void ReleasePicture();
    void SetGiftEnabled(bool _enabled);
    void SetGiftSent(bool _sent);
    // A score below 1 shows "-". Each text is shrunk, never grown, to the room its
    // place on the bar leaves it.
    void SetEntry(const Engine::String& _name, int32_t _position, int32_t _score);
    void SetFriendId(const Engine::String& _id) { m_friendId = _id; }

    Engine::TextureDrawerImageDelayed* GetPictureDrawer() const { return m_drawer; }
    const LeaderboardScreenImage& GetPicture() const { return *m_picture; }

private:
    // Logged in and online: the life goes and the row marks it; otherwise the
    // connect popup opens.
    void OnSendLife(const Engine::String& _name);
    void ShowGiftState(bool _buttonVisible, bool _markerVisible);
    void FitTexts();

    Widget* m_bar;
    Engine::Rect m_barRect{0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<LeaderboardScreenImage> m_picture;
    Engine::TextureDrawerImageDelayed* m_drawer = nullptr;
    TextLabel* m_position = nullptr;
    TextLabel* m_score = nullptr;
    TextLabel* m_name = nullptr;
    Button* m_sendLife = nullptr;
    Widget* m_giftSent = nullptr;
    Engine::String m_friendId;
};

} // namespace Kelvane::Fizzgrove
