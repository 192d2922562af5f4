/*
 * Runs a popup of three tabs, each standing for one advert news feed. Loading the layout finds the
 * widgets, connects the clicks and the adverts state signal, and attaches a single feed view for
 * all three feeds; unloading takes the connections down again. ShowTab and HideTab both act on
 * m_currentTab, so the old tab has to be hidden before the index changes. The end of the slide-in,
 * a tab press and an adverts report lead to ShowTab, the last two only while m_open is set.
 */
#include "source/maphud/NewsHubScreen.h"

#include "engine/Core/Platform.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/LayoutMargins.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsFeedView.h"
#include "source/maphud/NewsScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(NewsHubScreen);

namespace {

using Engine::Adverts::AdManager;

constexpr float kHubDesignHeight = 1040.0f;

// One row ties together a tab's button name in the layout, the localisation key of its title and
// the advert type of its feed.
struct TabInfo {
    const char* button;
    const char* title;
    int32_t adType;
};

// By tab index.
constexpr TabInfo kTabs[NewsHubScreen::kTabCount] = {
    {"button_zumel_merchandise", "Fan Shop", AdHelper::eNewsFeedCpl},
    {"button_tumbo_news", "News", AdHelper::eNewsFeedLiveOps},
    {"button_zumel_games", "Games", AdHelper::eNewsFeedXp},
};

float DeviceWidth()
{
    return float(Engine::GetScreenWidth());
}

float DeviceHeight()
{
    return float(Engine::GetScreenHeight());
}

// The vertical margin of the 640 x 1040 design, in layout units.
float DesignMarginY()
{
    return LayoutMargins(kHubDesignHeight).y;
}

// Adds to the node's present position, so a second call on the same node would shift it twice.
// Null nodes and nodes without a transform are passed over, which lets the caller hand in lookups
// that failed.
void MoveDown(Engine::Node* _node, float _dy)
{
    if (_node != nullptr && _node->GetTransform() != nullptr)
        _node->SetPositionY(_node->GetTransform()->GetPosition().y + _dy);
}

void SetShown(Engine::Node* _node, bool _shown)
{
    if (_node != nullptr)
        _node->SetVisible(_shown);
}

} // namespace

// The base gets the design width of 640 scaled to the device but the device's full height, with a
// vertical offset of 0. The vertical margin is instead added node by node in OnLayoutLoaded.
NewsHubScreen::NewsHubScreen()
    : GUIScreen(kLayoutName, uint32_t(ScreenId::kEvent), 0,
                640.0f * LayoutScale(DeviceWidth(), DeviceHeight()), DeviceHeight(),
                LayoutScale(DeviceWidth(), DeviceHeight()), LayoutOffset(DeviceWidth(), DeviceHeight()).x, 0.0f)
{
}

// Covers a screen destroyed while still listening to the adverts; after a layout unload this does
// nothing, as m_listening is already false.
NewsHubScreen::~NewsHubScreen()
{
    Disconnect();
}

const char* NewsHubScreen::GetTabTitleKey(int32_t _tab)
{
    return _tab >= 0 && _tab < kTabCount ? kTabs[_tab].title : "";
}

int32_t NewsHubScreen::GetTabAdType(int32_t _tab)
{
    return _tab >= 0 && _tab < kTabCount ? kTabs[_tab].adType : -1;
}

// An index out of range leaves the current tab as it was, which keeps m_currentTab fit for
// indexing m_tabs and kTabs unchecked.
void NewsHubScreen::SetTab(int32_t _tab)
{
    if (_tab >= 0 && _tab < kTabCount)
        m_currentTab = _tab;
}

Button* NewsHubScreen::GetTabButton(int32_t _tab) const
{
    return _tab >= 0 && _tab < kTabCount ? m_tabs[size_t(_tab)].button : nullptr;
}

bool NewsHubScreen::GetNewsRect(float (&_rect)[4]) const
{
    return GetNewsFrameRect(GetLayout(), _rect);
}

void NewsHubScreen::OnLayoutLoaded()
{
    // Set before the slide-in has ended, so an adverts report or a tab press during it already
    // reaches ShowTab; OnTransitionInDone then shows the same tab again.
    m_open = true;
    Scene* layout = GetLayout();
    Widget* popup = layout->FindWidget("PopUp");
    Widget* background = layout->FindWidget("background");
    if (auto* dialog = dynamic_cast<Dialog*>(popup)) {
        m_backButton = dynamic_cast<Button*>(dialog->FindWidget("back_button"));
        if (m_backButton != nullptr)
            m_backButton->m_clickSignal.Connect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    }
    auto* frame = dynamic_cast<Dialog*>(layout->FindWidget("news_image"));
    auto* buttons = dynamic_cast<Dialog*>(layout->FindWidget("news_buttons"));
    const float dy = DesignMarginY();
    for (int32_t i = 0; i < kTabCount; ++i) {
        Tab& tab = m_tabs[size_t(i)];
        // Cleared first, so a tab whose button is missing from the layout keeps only null
        // pointers, which SetShown and OnLayoutUnloaded accept.
        tab = {};
        tab.button = buttons != nullptr ? dynamic_cast<Button*>(buttons->FindWidget(kTabs[i].button)) : nullptr;
        if (tab.button == nullptr)
            continue;
        tab.button->m_clickSignal.Connect({this, &NewsHubScreen::OnTabClicked});
        tab.active = tab.button->GetWidget("image_active");
        tab.inactive = tab.button->GetWidget("image_inactive");
        tab.badge = tab.button->GetWidget("image_badge");
        tab.badgeText = tab.button->GetTextLabel("text_badge_text");
        if (TextLabel* caption = tab.button->GetTextLabel("text_tab_title"))
            caption->SetText(Engine::Localization::GetText(kTabs[i].title), false);
        // Each tab starts without badge and active mark; ShowTab later lights the mark of the
        // current one alone.
        SetShown(tab.badge, false);
        SetShown(tab.badgeText, false);
        SetShown(tab.active, false);
        MoveDown(tab.button, dy);
    }
    if (frame != nullptr) {
        // The feed's own view draws in the frame the picture only marks.
        SetShown(frame->FindWidget("news_image"), false);
        m_titleLabel = dynamic_cast<TextLabel*>(frame->FindWidget("text_news_screen"));
    }
    // One view serves all the tabs: it follows whichever of these feeds the ad manager shows, so a
    // tab change needs no call to it.
    NewsFeedView::Attach(layout, {kTabs[0].adType, kTabs[1].adType, kTabs[2].adType});
    if (m_titleLabel != nullptr)
        m_titleLabel->SetText(Engine::Localization::GetText(kTabs[m_currentTab].title), false);
    MoveDown(frame, dy);
    MoveDown(background, dy);
    MoveDown(popup, dy);
    // The flag prevents a second connection to the same signal. Without an ad manager it stays
    // false, and the next layout load tries again.
    if (AdManager* adverts = AdManager::GetInstance(); adverts != nullptr && !m_listening) {
        adverts->AdStateSignal.Connect({this, &NewsHubScreen::OnAdsChanged});
        m_listening = true;
    }
}

void NewsHubScreen::OnLayoutUnloaded()
{
    m_open = false;
    Disconnect();
    // The pointers are dropped along with the connections because the widgets go with the layout.
    // m_currentTab is left alone, so the next opening starts on the same tab.
    for (Tab& tab : m_tabs) {
        if (tab.button != nullptr)
            tab.button->m_clickSignal.Disconnect({this, &NewsHubScreen::OnTabClicked});
        tab = {};
    }
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    m_backButton = nullptr;
    m_titleLabel = nullptr;
}

// Called from both the layout unload and the destructor; m_listening makes the second call a
// no-op. If the ad manager has gone in the meantime, only the flag is cleared.
void NewsHubScreen::Disconnect()
{
    if (!m_listening)
        return;
    m_listening = false;
    if (AdManager* adverts = AdManager::GetInstance())
        adverts->AdStateSignal.Disconnect({this, &NewsHubScreen::OnAdsChanged});
}

// The hub's transitions fire no screen events and play no closing sound; the touch
// guard still moves as for every screen, so its buttons answer once it is in.
void NewsHubScreen::OnTransitionInDone()
{
    if (TouchInputManager* guard = GetTouchManager()) {
        if (Engine::Node* parent = guard->GetParent())
            parent->RemoveChild(guard);
        // Put first among the children here, whereas OnTransitionOutStarted appends it after the
        // others.
        AddChildFirst(guard);
    }
    ShowTab();
}

void NewsHubScreen::OnTransitionOutStarted()
{
    if (TouchInputManager* guard = GetTouchManager()) {
        if (Engine::Node* parent = guard->GetParent())
            parent->RemoveChild(guard);
        AddChild(guard);
    }
    // Cleared before the feed is hidden, so an adverts report arriving from here on is ignored by
    // OnAdsChanged and cannot bring the feed back during the slide-out.
    m_open = false;
    HideTab();
}

void NewsHubScreen::OnBack(const Engine::String&)
{
    Hud::GetInstance().PopScreen(true);
}

// May run repeatedly for the same tab, since every adverts report while the hub is open comes
// through here: it sets the same mark, title and feed again.
void NewsHubScreen::ShowTab()
{
    SetShown(m_tabs[size_t(m_currentTab)].active, true);
    if (m_titleLabel != nullptr)
        m_titleLabel->SetText(Engine::Localization::GetText(kTabs[m_currentTab].title), false);
    if (AdManager* adverts = AdManager::GetInstance())
        adverts->ShowNewsFeed(kTabs[m_currentTab].adType);
}

void NewsHubScreen::HideTab()
{
    SetShown(m_tabs[size_t(m_currentTab)].active, false);
    if (AdManager* adverts = AdManager::GetInstance())
        adverts->HideNewsFeed(kTabs[m_currentTab].adType);
}

void NewsHubScreen::SelectTab(int32_t _tab)
{
    if (_tab < 0 || _tab >= kTabCount || _tab == m_currentTab)
        return;
    // From tab 0 to tab 2 this hides the mark and feed of tab 0, moves the index, then shows those
    // of tab 2. On a closed hub only the index moves on, and the new tab shows when the next
    // slide-in ends.
    HideTab();
    m_currentTab = _tab;
    // Shown at once: waiting for the adverts service's next report left no tab lit and the old
    // title up for as long as it had nothing new to say.
    if (m_open)
        ShowTab();
}

void NewsHubScreen::OnAdsChanged()
{
    if (m_open)
        ShowTab();
}

// The three tab buttons share this handler and are told apart by name; a name found in no row of
// kTabs does nothing.
void NewsHubScreen::OnTabClicked(const Engine::String& _button)
{
    for (int32_t i = 0; i < kTabCount; ++i) {
        if (_button == kTabs[i].button)
            SelectTab(i);
    }
}

} // namespace Kelvane::Fizzgrove
