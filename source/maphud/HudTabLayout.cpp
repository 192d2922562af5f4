/*
 * Runs a side menu with a row of tabs that slides in over a darkened screen. Loading the layout
 * binds the tab buttons, builds a page for each tab that has a registered maker, and selects the
 * remembered tab; unloading undoes this. While open, each update drives the current page, and the
 * badges are recounted. The slide and the backdrop's darkness are two separate values that start
 * together and advance by the same step. Page makers must be registered before the layout loads,
 * because they are read only then.
 */
#include "source/maphud/HudTabLayout.h"

#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Class.h"
#include "engine/Core/Colour.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/HudSection.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TabView.h"
#include "source/maphud/Hud.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(HudTabLayout);

// Indexed like Hud::kTabButtonNames and m_Tabs. An entry starts out null, and a tab whose entry is
// null gets a button but no page.
std::array<HudTabLayout::PageMaker, HudTabLayout::kTabCount> HudTabLayout::s_pageMakers{};

namespace {

// The menu enters from just off the left and leaves to either side from there.
constexpr float kSlideStart = 0.82f;
constexpr float kBackdropAlpha = 0.5f;
// Draw calls of one depth go in material order, so the menu sits in front of the screens
// below it and its backdrop between the two.
constexpr float kMenuDepth = 2.0f;
constexpr float kBackdropDepth = 1.0f;
// The screens' transition speed, slowed a little for the menu's own slide.
constexpr float kSlideSpeed = 0.9f * 0.55f;
// The touch areas' faces are empty dialogs of this name.
constexpr const char* kEmptyFace = "hackmasterthreethousand";

float Scale()
{
    return GUIScreen::LayoutScale(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()));
}

void ShowWidget(Widget* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

} // namespace

// Returns false for a name that is not a tab's, and changes nothing then. A later call for the
// same tab replaces the maker, which takes effect at the next layout load.
bool HudTabLayout::SetPageMaker(const Engine::String& _tab, PageMaker _maker)
{
    for (size_t i = 0; i < kTabCount; ++i) {
        if (_tab == Hud::kTabButtonNames[i]) {
            s_pageMakers[i] = _maker;
            return true;
        }
    }
    return false;
}

HudTabLayout::HudTabLayout()
    : GUIScreen(kLayoutName, uint32_t(kScreenId), 0, 640.0f * Scale(), float(Engine::GetScreenHeight()), Scale(), 0.0f,
                0.0f),
      m_Width(640.0f * Scale())
{
}

// Unloads here and not in the base class, because virtual calls made from this destructor still
// reach this class's overrides.
HudTabLayout::~HudTabLayout()
{
    UnloadLayout();
}

// Makes an invisible button that closes the menu. The empty dialog is its face, and it neither
// scales nor sounds when pressed. The position is the area's centre, as the full-screen area's
// half width and half height show.
Button* HudTabLayout::MakeTouchArea(const char* _name, float _x, float _y, float _width, float _height)
{
    auto* button = new Button(_name, Engine::Vec2(_x, _y), new Dialog(kEmptyFace), Engine::Vec2(_width, _height),
                              Button::kSoundNone);
    button->SetPressScaling(false);
    button->m_clickSignal.Connect({this, &HudTabLayout::OnCloseClicked});
    return button;
}

// Builds the menu's state afresh for each load. The tabs and pages must exist before the badges
// are set and before SelectTab looks for a button by name.
void HudTabLayout::OnLayoutLoaded()
{
    m_CurrentView = nullptr;
    Scene* root = GetLayout();
    m_Background = root->FindWidget("Background");
    if (m_Background != nullptr) {
        // The cast is unchecked, so the layout must keep "Background" a dialog.
        m_BackButton = dynamic_cast<Button*>(static_cast<Dialog*>(m_Background)->FindWidget("BackButton"));
    }
    if (m_BackButton != nullptr)
        m_BackButton->m_clickSignal.Connect({this, &HudTabLayout::OnCloseClicked});
    else
        Engine::LogError((std::string(kLayoutName) + ": no \"BackButton\" in \"Background\"").c_str());

    auto* panel = dynamic_cast<Dialog*>(root->FindWidget("Tabs_panel"));
    for (size_t i = 0; i < kTabCount; ++i) {
        HudTab& tab = m_Tabs[i];
        tab.button = panel != nullptr ? dynamic_cast<Button*>(panel->FindWidget(Hud::kTabButtonNames[i], true)) : nullptr;
        // A missing button is logged and its tab skipped, pictures and page included; the other
        // tabs still work.
        if (tab.button == nullptr) {
            Engine::LogError((std::string(kLayoutName) + ": no tab button \"" + Hud::kTabButtonNames[i] + "\"").c_str());
            continue;
        }
        tab.button->m_clickSignal.Connect({this, &HudTabLayout::OnTabClicked});
        tab.selected = tab.button->FindWidget("image_tab_selected", true);
        tab.deselected = tab.button->FindWidget("image_tab_deselected", true);
        if (i == 0 || i == 1)
            tab.wobble = Hud::AttachWobble(tab.button->FindDescendant(i == 0 ? "envelope" : "trophy"));
        // The maker gets the menu as the page's owner. The page is loaded here but stays unshown
        // until SelectTab picks it.
        if (s_pageMakers[i] != nullptr) {
            tab.page.reset(s_pageMakers[i](this));
            tab.page->Load();
        }
    }

    m_ActivitiesTabEvent = Engine::String::Empty;
    // Differs from a count of 0, so the first refresh sets the badge even when there are no
    // messages.
    m_ShownMessageCount = -1;
    RefreshMessagesBadge();
    m_ChallengesTimer = 0.0f;
    RefreshChallengesBadge();
    // Counted once per load; unlike the other three badges, UpdateScreen does not refresh this
    // one.
    const int32_t daily = Hud::CountUnclaimedDailyChallenges();
    Hud::SetBadge(m_Tabs[2].button, daily > 0, Engine::String::FromInt(daily));
    RefreshSettingsBadge();

    // SelectTab stores its choice in m_InitialTab, so a menu loaded again opens on the tab used
    // last. The first tab is the default.
    SelectTab(m_InitialTab.IsEmpty() ? Engine::String(Hud::kTabButtonNames[0]) : m_InitialTab);
    if (m_CurrentView != nullptr)
        m_CurrentView->OnOwnerTransitionIn();

    // Behind the popup: a touch on its panel goes nowhere, one beside it closes the menu.
    const float scale = Scale() > 0.0f ? Scale() : 1.0f;
    Widget* popup = root->FindWidget("popup");
    Widget* background = popup != nullptr ? static_cast<Dialog*>(popup)->FindWidget("background") : nullptr;
    if (background != nullptr) {
        const Engine::Vec2 at = HudSection::PositionOf(background);
        m_Blocker = MakeTouchArea("blocker_button", at.x, at.y, background->GetSize().x, background->GetSize().y);
        // MakeTouchArea connects every area to closing. The blocker has to swallow touches
        // instead, so that link is cut again.
        m_Blocker->m_clickSignal.Disconnect({this, &HudTabLayout::OnCloseClicked});
        AddChildFirst(m_Blocker);
    }
    // Children are measured in layout units, so the device size is divided by the scale: 1280
    // pixels at scale 2 are 640 units, with the centre at 320.
    const float width = float(Engine::GetScreenWidth()) / scale;
    const float height = float(Engine::GetScreenHeight()) / scale;
    m_CloseArea = MakeTouchArea("close_area", width / 2.0f, height / 2.0f, width, height);
    // Added after the blocker and put first, so it lies behind it. In the other order a touch on
    // the panel would meet the close area.
    AddChildFirst(m_CloseArea);

    if (m_OnOpened)
        m_OnOpened();
}

// Takes down what OnLayoutLoaded set up. Pages are hidden and unloaded and signals cut while their
// objects still exist, and only then are the pointers cleared.
void HudTabLayout::OnLayoutUnloaded()
{
    for (HudTab& tab : m_Tabs) {
        if (tab.page) {
            if (tab.page.get() == m_CurrentView)
                tab.page->Hide();
            tab.page->Unload();
        }
        if (tab.button != nullptr)
            tab.button->m_clickSignal.Disconnect({this, &HudTabLayout::OnTabClicked});
        // Resetting the entry destroys its page and forgets its widgets, so no pointer into the
        // old layout remains.
        tab = HudTab{};
    }
    m_CurrentView = nullptr;
    if (m_BackButton != nullptr)
        m_BackButton->m_clickSignal.Disconnect({this, &HudTabLayout::OnCloseClicked});
    // These areas were added by this class and are not part of the layout, so they are removed by
    // hand. Either may be null if loading did not get to it.
    for (Button* area : {m_CloseArea, m_Blocker}) {
        if (area != nullptr)
            RemoveChild(area);
    }
    m_CloseArea = nullptr;
    m_Blocker = nullptr;
    m_BackButton = nullptr;
    m_Background = nullptr;
    if (m_OnClosed)
        m_OnClosed();
}

// Switches the lit tab and the page shown. A name without a bound button changes nothing, so the
// current tab stays.
void HudTabLayout::SelectTab(const Engine::String& _tab)
{
    const auto found =
        std::find_if(m_Tabs.begin(), m_Tabs.end(), [&_tab](const HudTab& _entry) {
            return _entry.button != nullptr && _entry.button->GetName() == _tab;
        });
    if (found == m_Tabs.end())
        return;
    // All tabs are set to unselected first and the found one is then flipped, so exactly one is
    // lit whatever the state was before.
    for (HudTab& tab : m_Tabs) {
        ShowWidget(tab.deselected, true);
        ShowWidget(tab.selected, false);
    }
    ShowWidget(found->deselected, false);
    ShowWidget(found->selected, true);
    m_InitialTab = _tab;
    TabView* page = found->page.get();
    // Pressing the open tab again does not restart its page. Two tabs without pages also compare
    // equal here, both being null.
    if (page == m_CurrentView)
        return;
    if (m_CurrentView != nullptr)
        m_CurrentView->Hide();
    // Not an owner: the page belongs to its tab. It is null for a tab without a page, which is why
    // each use checks it.
    m_CurrentView = page;
    if (m_CurrentView != nullptr)
        m_CurrentView->Show();
}

void HudTabLayout::OnTabClicked(const Engine::String& _button)
{
    SelectTab(_button);
}

void HudTabLayout::OnCloseClicked(const Engine::String& /*_button*/)
{
    OnBack(Engine::String::Empty);
}

void HudTabLayout::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(false);
}

// Called on every screen update, so it stops early while the count is unchanged.
// CanShowMessagesBadge is therefore asked only when the count differs.
void HudTabLayout::RefreshMessagesBadge()
{
    const int32_t count = Hud::GetInstance().GetShownMessageCount();
    if (count == m_ShownMessageCount)
        return;
    m_ShownMessageCount = count;
    const bool show = count > 0 && Hud::CanShowMessagesBadge();
    Hud::SetBadge(m_Tabs[0].button, show, Hud::FormatBadgeCount(count));
    Hud::SetWobbling(m_Tabs[0].wobble, show);
}

void HudTabLayout::RefreshChallengesBadge()
{
    const int32_t count = Hud::GetClaimableQuestCount();
    Hud::SetBadge(m_Tabs[1].button, count > 0, Hud::FormatBadgeCount(count));
    Hud::SetWobbling(m_Tabs[1].wobble, count > 0);
}

void HudTabLayout::RefreshSettingsBadge()
{
    const int32_t count = Hud::GetSupportBadgeCount();
    Hud::SetBadge(m_Tabs[3].button, count > 0, Hud::FormatBadgeCount(count));
}

// Messages and settings are checked on each call, the quests only when the timer runs out. The
// timer is zero after loading, so the first call recounts them.
void HudTabLayout::UpdateScreen(uint32_t _frameTime)
{
    RefreshMessagesBadge();
    m_ChallengesTimer -= float(_frameTime);
    if (m_ChallengesTimer <= 0.0f) {
        m_ChallengesTimer = Hud::kChallengesRecountMs;
        RefreshChallengesBadge();
    }
    RefreshSettingsBadge();
}

// A false from the base class ends the update at once, before the page or any widget is touched.
bool HudTabLayout::Update()
{
    if (!GUIScreen::Update())
        return false;
    if (m_CurrentView != nullptr)
        m_CurrentView->Update();
    const Engine::String type =
        Hud::s_tabs != nullptr ? Hud::s_tabs->GetActivitiesEventType() : Engine::String("no_event");
    uint32_t icon = 0;
    uint32_t tab = 0;
    if (type != m_ActivitiesTabEvent && m_Tabs[2].button != nullptr) {
        // Noted before the art is looked up, so a type without art is tried once and not on every
        // update.
        m_ActivitiesTabEvent = type;
        // The menu changes the icon only: its tabs keep their own backgrounds.
        auto* image = dynamic_cast<Image*>(m_Tabs[2].button->FindWidget("icon_event", true));
        if (image != nullptr && Hud::GetActivitiesArt(type, icon, tab))
            image->SetTexture(icon, false);
    }
    return true;
}

void HudTabLayout::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    if (m_CurrentView != nullptr)
        m_CurrentView->OnOwnerTransitionOut();
}

void HudTabLayout::Draw()
{
    // The menu never fades: it darkens its backdrop instead.
    s_drawAlpha = 1.0f;
}

void HudTabLayout::PlaceBackdrop()
{
    // The backdrop is made by the first transition in, so there may be none yet.
    if (!m_Backdrop)
        return;
    // The quad is the menu's child: it covers the device whatever the menu's slide and scale.
    const float scale = Scale() > 0.0f ? Scale() : 1.0f;
    const Engine::Vec2 at = HudSection::PositionOf(this);
    // Undoes the menu's own offset and scale. With the menu at -320, scale 2 and a device 1280
    // wide, the quad runs from 160 to 800, which lands on 0 and 1280.
    m_Backdrop->SetRect(-at.x / scale, -at.y / scale, (float(Engine::GetScreenWidth()) - at.x) / scale,
                        (float(Engine::GetScreenHeight()) - at.y) / scale);
    // Clamped before the conversion, since a value outside 0 to 1 would not fit the byte. The full
    // 0.5 becomes 127.
    m_Backdrop->SetColour(
        Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(std::clamp(m_BackdropAlpha.current, 0.0f, 1.0f) * 255.0f)));
}

// The base class runs first, because its slide values are then replaced: the menu enters from the
// left whatever _reverse says.
void HudTabLayout::StartTransitionIn(bool _reverse, bool _slide, bool _fade)
{
    GUIScreen::StartTransitionIn(_reverse, _slide, _fade);
    SetDrawBacking(false);
    m_BackdropAlpha.current = 0.0f;
    m_BackdropAlpha.target = kBackdropAlpha;
    m_BackdropAlpha.finished = false;
    Engine::CountUpValue slide = GetTransitionState();
    slide.current = -kSlideStart;
    slide.target = 0.0f;
    slide.finished = false;
    SetTransitionState(slide);
    // Made once and reused each time the menu opens again.
    if (!m_Backdrop) {
        m_Backdrop = Engine::SharedPtr<Engine::ColouredQuad>(
            new Engine::ColouredQuad(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255))));
        m_Backdrop->SetPosition(Engine::Vec3(0.0f, 0.0f, kBackdropDepth));
        AddChildFirst(m_Backdrop.Get());
    }
    PlaceBackdrop();
}

// Only the targets change, so a menu closed while still sliding in turns back from where it is.
// _reverse sends it off to the right instead of the left.
void HudTabLayout::StartTransitionOut(bool _reverse, bool _slide, bool _fade)
{
    GUIScreen::StartTransitionOut(_reverse, _slide, _fade);
    Engine::CountUpValue slide = GetTransitionState();
    slide.target = _reverse ? kSlideStart : -kSlideStart;
    // Already being at the target counts as finished, so the value does not wait for a move that
    // cannot come.
    slide.finished = slide.current == slide.target;
    SetTransitionState(slide);
    m_BackdropAlpha.target = 0.0f;
    m_BackdropAlpha.finished = m_BackdropAlpha.current == 0.0f;
}

// Returns false only when the slide out has ended. Nothing of the menu is touched after
// OnTransitionOutDone.
bool HudTabLayout::UpdateTransition()
{
    const float step = kSlideSpeed * float(Engine::GetFrameDelta());
    m_BackdropAlpha.Update(step);
    Engine::CountUpValue slide = GetTransitionState();
    const bool moving = slide.Update(step);
    SetTransitionState(slide);
    if (!moving) {
        SetPosition(Engine::Vec3(m_RestX, 0.0f, kMenuDepth));
        PlaceBackdrop();
        return true;
    }
    if (slide.finished) {
        // A slide in ends at 0 and a slide out at 0.82 to either side, so the end position alone
        // tells which of the two has finished.
        if (slide.current != 0.0f) {
            OnTransitionOutDone();
            return false;
        }
        OnTransitionInDone();
    }
    const float position = std::clamp(slide.current, -1.0f, 1.0f);
    // At -1 the menu would stand at -m_Width, just off the left edge. With m_RestX 100 and a width
    // of 640, the start at -0.82 gives 100 - 0.82 * 740 = -506.8.
    SetPosition(Engine::Vec3(m_RestX + position * (m_RestX + m_Width), 0.0f, kMenuDepth));
    // After the move, because the quad's rectangle is worked out from the menu's new position.
    PlaceBackdrop();
    return true;
}

} // namespace Kelvane::Fizzgrove
