/*
 * Draws and drives one pickable row: the constructor finds the optional parts in the row's face,
 * and the setters fill them in. A tap shrinks the row, then flips the tick on release and emits
 * the new state. The tick's visibility and m_selected are kept in step by both the tap and
 * SetSelected.
 */
#include "source/game/hud/FriendWidget.h"

#include "engine/Drawers/TextureDrawerImage.h"
#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/Types.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/network/Leaderboards/PlaceholderImage.h"

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

constexpr float kPressedScale = 0.95f;

void Show(Widget* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

// Where each UTF-8 character of the text starts.
std::vector<size_t> CharacterStarts(const std::string& _text)
{
    // Continuation bytes have the form 10xxxxxx and are skipped. For "aéb", stored as 61 C3 A9 62,
    // the starts are 0, 1 and 3, so a cut at one of them never splits a character.
    std::vector<size_t> starts;
    for (size_t at = 0; at < _text.size(); ++at)
        if ((uint8_t(_text[at]) & 0xC0) != 0x80)
            starts.push_back(at);
    return starts;
}

} // namespace

FriendWidget::FriendWidget(const Engine::String& _name, const GUIButton& _record, Dialog* _face)
    : Button(_name, Engine::Vec2(_record.x, _record.y), _face, Engine::Vec2(_record.preferredWidth, _record.preferredHeight),
             _record.soundType),
      m_picture(std::make_unique<LeaderboardScreenImage>())
{
    m_nameLabel = dynamic_cast<TextLabel*>(FindWidget("NameLabel", true));
    m_tick = FindWidget("icon_tick", true);
    m_avatar = FindWidget("Avatar", true);
    m_giftIcon = FindWidget("icon_gift", true);
    m_sentGiftIcon = FindWidget("icon_sent_gift", true);
    m_helpIcon = FindWidget("icon_help", true);
    Show(m_tick, false);
    // The picture object exists even without an avatar placeholder, so SetPictureUrl can be called
    // on any row.
    if (m_avatar != nullptr)
        CreateDelayedImageForPlaceholder(m_avatar, *m_picture);
}

FriendWidget::~FriendWidget()
{
    // The picture goes before the row that draws it.
    m_picture->SetImageDrawer(nullptr);
}

bool FriendWidget::OnTouchBegin(const Engine::Vec2& /*_touch*/, const Engine::Vec2& /*_local*/)
{
    SetScale(kPressedScale);
    return true;
}

void FriendWidget::OnTouchEnd(const Engine::Vec2& /*_touch*/, const Engine::Vec2& /*_local*/, bool _cancelled)
{
    // Without a tick there is nothing to toggle, so the selection stays and no signal goes out.
    if (!_cancelled && m_tick != nullptr) {
        m_tick->SetVisible(!m_tick->IsVisible());
        m_selected = m_tick->IsVisible();
        m_selectionChanged.Emit(m_selected);
    }
    // Restored on a cancelled touch as well, or the row would stay shrunk.
    SetScale(1.0f);
}

void FriendWidget::SetMode(int32_t _mode)
{
    m_mode = _mode;
    switch (_mode) {
    case eMode_Gift:
    case eMode_GiftRequest:
        Show(m_giftIcon, true);
        Show(m_helpIcon, false);
        Show(m_sentGiftIcon, false);
        break;
    case eMode_Help:
        Show(m_helpIcon, true);
        Show(m_giftIcon, false);
        Show(m_sentGiftIcon, false);
        break;
    case eMode_GiftSent:
        Show(m_sentGiftIcon, true);
        Show(m_giftIcon, false);
        Show(m_helpIcon, false);
        break;
    default:
        break;
    }
}

// Emits no signal, unlike a tap; a caller that sets the state has to do its own follow-up.
void FriendWidget::SetSelected(bool _selected)
{
    m_selected = _selected;
    Show(m_tick, _selected);
}

void FriendWidget::SetName(const Engine::String& _name)
{
    // The full name is kept, so GetFriendName is not affected by the cut made for the label.
    m_friendName = _name;
    if (m_nameLabel == nullptr)
        return;
    m_nameLabel->SetText(_name, false);
    if (m_nameLabel->MeasureText().x < kMaxNameWidth)
        return;
    const std::string text = _name.CStr();
    const std::vector<size_t> starts = CharacterStarts(text);
    // n is the number of characters kept, since starts[n] is the byte where the next one begins. A
    // seven-letter name is tried with six letters, then five, down to one; if even that is too
    // wide, the one-letter form stays.
    for (size_t n = starts.size() - 1; n >= 1; --n) {
        m_nameLabel->SetText((text.substr(0, starts[n]) + "...").c_str(), false);
        if (m_nameLabel->MeasureText().x < kMaxNameWidth)
            return;
    }
}

void FriendWidget::SetPictureUrl(const std::string& _url)
{
    m_picture->SetName(_url);
}

} // namespace Kelvane::Fizzgrove
