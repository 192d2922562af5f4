#include "source/game/hud/HudLeaderBoardWidget.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/network/Leaderboards/PlaceholderImage.h"
#include "source/game/hud/SignInPopup.h"
#include "source/state/ConnectionManager.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

template <typename T>
T* FindBarChild(Widget* _bar, const char* _name)
{
    Engine::Node* node = _bar->FindDescendant(_name);
    if (!Engine::IsInstanceOf<T>(node)) {
        Engine::LogError(("leaderboard bar " + std::string(_bar->GetName().CStr()) + " lacks its " + _name).c_str());
        return nullptr;
    }
    return static_cast<T*>(node);
}

void ShowNode(Engine::Node* _node, bool _visible)
{
    if (_node)
        _node->SetVisible(_visible);
}

} // namespace

HudLeaderBoardWidget::HudLeaderBoardWidget(Widget* _bar)
    : Widget(_bar->GetName()), m_bar(_bar), m_picture(std::make_unique<LeaderboardScreenImage>())
{
    AddChild(m_bar);
    if (Widget* picture = FindBarChild<Widget>(m_bar, "friend_profile_picture"))
        m_drawer = CreateDelayedImageForPlaceholder(picture, *m_picture);
    m_picture->SetName("");
    SetExtents(m_bar->GetContentRect());

    m_position = FindBarChild<TextLabel>(m_bar, "friend_pos");
    ShowNode(m_position, false);
    m_score = FindBarChild<TextLabel>(m_bar, "friend_score");
    m_name = FindBarChild<TextLabel>(m_bar, "friend_name");
    m_giftSent = FindBarChild<Widget>(m_bar, "gift_sent");
    if (m_giftSent)
        m_giftSent->SetActive(false);
    m_sendLife = FindBarChild<Button>(m_bar, "send_life");
    if (m_sendLife)
        m_sendLife->m_clickSignal.Connect({this, &HudLeaderBoardWidget::OnSendLife});
}

HudLeaderBoardWidget::~HudLeaderBoardWidget()
{
    m_picture->SetImageDrawer(nullptr);
    if (m_sendLife)
        m_sendLife->m_clickSignal.Disconnect({this, &HudLeaderBoardWidget::OnSendLife});
}

void HudLeaderBoardWidget::SetPictureUrl(const std::string& _url)
{
    m_picture->SetName(_url);
}

void HudLeaderBoardWidget::SetPictureVisible(bool _visible)
{
    ShowNode(m_drawer, _visible);
}

void HudLeaderBoardWidget::ReleasePicture()
{
    if (m_drawer)
        m_drawer->ReleaseTexture();
}

void HudLeaderBoardWidget::SetGiftEnabled(bool _enabled)
{
    ShowGiftState(_enabled, _enabled);
}

void HudLeaderBoardWidget::SetGiftSent(bool _sent)
{
    ShowGiftState(!_sent, _sent);
}

void HudLeaderBoardWidget::ShowGiftState(bool _buttonVisible, bool _markerVisible)
{
    ShowNode(m_sendLife, _buttonVisible);
    ShowNode(m_giftSent, _markerVisible);
    if (m_giftSent)
        m_giftSent->SetActive(false);
}

void HudLeaderBoardWidget::SetEntry(const Engine::String& _name, int32_t _position, int32_t _score)
{
    if (m_position) {
        m_position->SetText(Engine::String::FromInt(_position), false);
        m_position->SetVisible(true);
    }
    if (m_name)
        m_name->SetText(_name, false);
    if (m_score)
        m_score->SetText(_score < 1 ? Engine::String("-") : Engine::String::FromInt(_score), false);
}

void HudLeaderBoardWidget::OnSendLife(const Engine::String&)
{
    if (ConnectionManager::GetInstance().IsOnlineAndConnected()) {
        Hud::GetInstance().SendLife(m_friendId, std::string());
        SetGiftSent(true);
        return;
    }
    Hud::GetInstance().ShowPopup<SignInPopup>();
}

} // namespace Kelvane::Fizzgrove
