/*
 * Builds a tappable row with a name, a picture and a tick. The constructor looks up the face's
 * widgets, which may be missing, and hangs a delayed image drawer in the avatar placeholder;
 * SetPictureUrl then hands the address to m_Picture. A tap flips the tick and reports it through
 * m_Toggled.
 */
#include "source/screens/MessagingScreen/Widgets/FriendWidget.h"

#include "engine/Drawers/TextureDrawerImage.h"
#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/Types.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"

namespace Kelvane::Fizzgrove {

FriendWidget::FriendWidget(const Engine::String& _name, const GUIButton& _record, Dialog* _face)
    : Button(_name, Engine::Vec2(_record.x, _record.y), _face, Engine::Vec2(_record.preferredWidth, _record.preferredHeight),
             _record.soundType),
      m_Picture(std::make_unique<LeaderboardScreenImage>())
{
    m_Name = dynamic_cast<TextLabel*>(FindWidget("text_name", true));
    m_Tick = FindWidget("icon_tick", true);
    if (Widget* placeholder = FindWidget("player_avatar", true)) {
        const Engine::Rect area = placeholder->GetContentRect();
        const float width = area.maxX - area.minX;
        const float height = area.maxY - area.minY;
        // Starting half the size to the left and top centres the picture on the placeholder's
        // origin: an 80 by 60 area puts the corner at -40, -30.
        m_PictureDrawer = new Engine::TextureDrawerImageDelayed(-width / 2.0f, -height / 2.0f, width, height);
        placeholder->AddChild(m_PictureDrawer);
        m_Picture->SetImageDrawer(m_PictureDrawer);
    }
    m_clickSignal.Connect({this, &FriendWidget::OnTapped});
    // Brings the tick image in line with m_Ticked, whatever the layout shows at first.
    SetTicked(false);
}

FriendWidget::~FriendWidget()
{
    // The picture goes before the row that draws it.
    m_Picture->SetImageDrawer(nullptr);
    m_clickSignal.Disconnect({this, &FriendWidget::OnTapped});
}

void FriendWidget::SetName(const std::string& _name)
{
    if (m_Name != nullptr)
        m_Name->SetText(Engine::String(_name.c_str()), true);
}

Engine::String FriendWidget::GetNameText() const
{
    return m_Name != nullptr ? m_Name->GetText() : Engine::String();
}

void FriendWidget::SetPictureUrl(const std::string& _url)
{
    m_PictureUrl = _url;
    m_Picture->SetName(_url);
}

void FriendWidget::SetTicked(bool _ticked)
{
    // m_Ticked is the state and the image mirrors it, so a row without icon_tick still toggles.
    m_Ticked = _ticked;
    if (m_Tick != nullptr)
        m_Tick->SetVisible(_ticked);
}

void FriendWidget::OnTapped(const Engine::String& /*_button*/)
{
    // The state changes before the signal goes out, so a listener that asks IsTicked gets the
    // value it was sent.
    SetTicked(!m_Ticked);
    m_Toggled.Emit(m_Ticked);
}

} // namespace Kelvane::Fizzgrove
