/*
 * Wraps one leaderboard bar from the layout as a row that can be refilled. The constructor looks
 * up the bar's named children once and keeps plain pointers to them; a missing one is logged,
 * stays null and is skipped by the setters. SetEntry writes the texts and then fits them to the
 * bar's original rect, while the gift setters choose between the send button and the sent marker.
 * A tap on the button goes through OnSendLife to the map HUD.
 */
#include "source/game/hud/HudLeaderBoardWidget.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "source/game/hud/SignInPopup.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/network/Leaderboards/PlaceholderImage.h"
#include "source/state/ConnectionManager.h"

#include <algorithm>
#include <cmath>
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

// The largest box centred on the label's anchor that stays on the bar, no taller than _lineHeight when that is set.
void FitOnBar(TextLabel* _label, const Engine::Rect& _bar, float _lineHeight)
{
    if (_label == nullptr)
        return;
    const Engine::Vec2 at = _label->GetAnchor();
    // The text is centred on its anchor, so the nearer edge limits it. An anchor at 20 on a bar
    // from 0 to 100 allows 2 * 20 = 40, and a line height of 30 lowers that to 30.
    float height = 2.0f * std::min(at.y - _bar.minY, _bar.maxY - at.y);
    if (_lineHeight > 0.0f)
        height = std::min(height, _lineHeight);
    _label->FitInside(Engine::Vec2(2.0f * std::min(at.x - _bar.minX, _bar.maxX - at.x), height));
}

} // namespace

HudLeaderBoardWidget::HudLeaderBoardWidget(Widget* _bar)
    : Widget(_bar->GetName()), m_bar(_bar), m_picture(std::make_unique<LeaderboardScreenImage>())
{
    AddChild(m_bar);
    if (Widget* picture = FindBarChild<Widget>(m_bar, "friend_profile_picture"))
        m_drawer = CreateDelayedImageForPlaceholder(picture, *m_picture);
    m_picture->SetName("");
    // Taken before any text is set, so a long name cannot widen the room it is fitted to.
    m_barRect = m_bar->GetContentRect();
    SetExtents(m_barRect);

    m_position = FindBarChild<TextLabel>(m_bar, "friend_pos");
    // Hidden until SetEntry supplies a rank, so the layout's sample text doesn't show.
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
    // Both links are undone in the body, while the bar's nodes still exist; the members and the
    // Widget base are destroyed only after it.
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
    // Both parts follow the one flag, so false leaves the row with neither button nor marker.
    // SetGiftSent, by contrast, shows exactly one of them.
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
    // A score of 0 or less counts as not played and reads "-".
    if (m_score)
        m_score->SetText(_score < 1 ? Engine::String("-") : Engine::String::FromInt(_score), false);
    // Fitted after all the texts are in, because the fit depends on what they now contain.
    FitTexts();
}

void HudLeaderBoardWidget::FitTexts()
{
    const Engine::Rect& bar = m_barRect;
    // A name over its score in one column: each keeps to its own line.
    float line = 0.0f;
    // Only texts in the same column can run into each other. With the name at y 30 and the score
    // at y 60, each may be at most 30 high; otherwise line stays 0, which FitOnBar takes as no
    // limit.
    if (m_name != nullptr && m_score != nullptr && m_name->GetAnchor().x == m_score->GetAnchor().x)
        line = std::abs(m_score->GetAnchor().y - m_name->GetAnchor().y);
    FitOnBar(m_position, bar, 0.0f);
    FitOnBar(m_name, bar, line);
    FitOnBar(m_score, bar, line);
}

void HudLeaderBoardWidget::OnSendLife(const Engine::String&)
{
    if (ConnectionManager::GetInstance().IsOnlineAndConnected()) {
        Hud::GetInstance().SendLife(m_friendId, std::string());
        // The row switches to sent at once, without waiting for an answer, so the button can't be
        // tapped twice. When offline the button stays and the sign-in popup opens.
        SetGiftSent(true);
        return;
    }
    Hud::GetInstance().ShowPopup<SignInPopup>();
}

} // namespace Kelvane::Fizzgrove
