/*
 * Binds the HUD's layout to its sections and buttons, decides which of them each screen shows, and
 * keeps them current on every frame. OnLayoutLoaded finds the widgets, makes the sections and
 * connects the clicks; OnLayoutUnloaded takes all of it back. A screen change is not acted on at
 * once: m_needsUpdate asks for it and UpdateScreen runs UpdateForCurrentScreen, which hides
 * everything and shows what the screen needs. Optional parts come from makers that may be set
 * before or after the layout loads. Offsets from the safe area go through ApplySafeArea to all
 * sections.
 */
#include "engine/Core/EventChannel.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/GLRenderer.h"
#include "platform/host/SafeArea.h"
#include "source/common/NumberText.h"
#include "source/gui/Button.h"
#include "source/gui/LayoutMargins.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/LiveshudSection.h"
#include "source/maphud/LocalEventHudButton.h"
#include "source/state/SignInFlow.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// One row of the table below: the layout node a section moves, the edge it belongs to and the
// inset it avoids. A section added to the enum without a row would get a null node name.
struct SectionLayout {
    const char* node;
    int32_t anchor;
    // +1: moves down by the top inset; -1: up by the bottom one.
    int32_t safeAreaSide;
};

// In the order of Hud::eSection.
constexpr SectionLayout kSections[Hud::eSection_Count] = {
    {"top_of_hud", HudSection::eAnchor_Top, 1},
    {"middle_of_hud", HudSection::eAnchor_Top, 1},
    {"bottom_of_hud", HudSection::eAnchor_Bottom, -1},
    {"leaderboard_scrollpane", HudSection::eAnchor_Bottom, -1},
    {"Login", HudSection::eAnchor_Bottom, -1},
    {"sale", HudSection::eAnchor_Top, 1},
    {"Tabs_panel", HudSection::eAnchor_Right, 1},
};

constexpr const char* kGoldShopSource = "normal_hud_button";
// The mini-event section keeps to the real left edge of the taller design's screen.
constexpr float kMiniEventDesignHeight = 1040.0f;
// The height the HUD's layout is drawn for.
constexpr float kHudLayoutHeight = 960.0f;

// Screen pixels per layout unit, so pixel values are divided by it.
float LayoutScaleNow()
{
    return GUIScreen::LayoutScale(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()));
}

// A bottom section moves to the bottom of the layout fitted at that layout's own scale, but
// the HUD is drawn at the taller design's scale: on a screen wider than 640 x 1040 its real
// bottom edge lies this much lower, in layout units.
float BottomEdgeGap(float _hudLayoutHeight)
{
    // With a HUD height of 1040 and no vertical margin the gap is 80. With a margin of 50 the sum
    // is -20, and the result is 0, so a section is never lifted by this.
    return std::max(0.0f, _hudLayoutHeight - kHudLayoutHeight - 2.0f * LayoutMargins(kHudLayoutHeight).y);
}

// The class or one of its bases has that descriptor name.
bool IsClassNamed(const Engine::Screen* _screen, const char* _name)
{
    // Starts at the screen's own class and climbs to its parents; a null screen matches nothing.
    for (const Engine::Class* walk = _screen != nullptr ? _screen->GetClass() : nullptr; walk != nullptr;
         walk = walk->GetParent()) {
        if (walk->GetName() == _name)
            return true;
    }
    return false;
}

} // namespace

// A missing widget is logged and given back as null, so callers must be ready for it and the HUD
// runs on without that part.
Engine::Node* Hud::FindInLayout(const char* _name) const
{
    Scene* root = GetLayout();
    Engine::Node* node = root != nullptr ? root->FindDescendant(_name) : nullptr;
    if (node == nullptr)
        Engine::LogError((std::string(kLayoutName) + ": no widget \"" + _name + "\"").c_str());
    return node;
}

// The order matters. The screen fit comes first, the sections are made before the code that asks
// for them, and the safe area is applied after the mini-event section exists. Each signal
// connected here is disconnected in OnLayoutUnloaded.
void Hud::OnLayoutLoaded()
{
    FitToScreen();
    // The tabs sit against the right edge of the device, not of the centred canvas.
    const float scale = LayoutScaleNow();
    // The offset is in pixels and becomes layout units: 100 pixels at scale 2 are 50 units. A
    // scale of 0 gives no shift.
    const float marginX =
        scale > 0.0f ? LayoutOffset(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight())).x / scale : 0.0f;
    // Moved ahead of the loop below, so that its section is made from the node at its final place.
    if (Engine::Node* tabs = FindInLayout("Tabs_panel"))
        tabs->SetPositionX(HudSection::PositionOf(tabs).x - marginX);
    // A missing node leaves its slot null; later users of the slots check for that.
    for (int32_t i = 0; i < eSection_Count; ++i) {
        Engine::Node* node = FindInLayout(kSections[i].node);
        m_sections[size_t(i)] = node != nullptr ? std::make_unique<HudSection>(node, kSections[i].anchor) : nullptr;
    }
    m_goldButton = dynamic_cast<Button*>(FindInLayout("button_gold"));
    m_goldAmount = m_goldButton != nullptr ? m_goldButton->GetTextLabel("text_amount") : nullptr;
    if (m_goldButton != nullptr)
        m_goldButton->m_clickSignal.Connect({this, &Hud::OnGoldClicked});
    auto* lives = dynamic_cast<Button*>(FindInLayout("button_lives"));
    m_livesAmount = lives != nullptr ? lives->GetTextLabel("text_amount") : nullptr;
    if (m_goldAmount == nullptr || m_livesAmount == nullptr)
        Engine::LogError((std::string(kLayoutName) + ": the gold or lives button has no \"text_amount\"").c_str());
    BindTabButtons();
    BindSaleButtons();
    BindOfferButtons();
    m_saleBadges = {FindInLayout("sale_gold"), FindInLayout("sale_lives")};
    // The level HUD builds its own bars from this layout.
    for (const char* hidden : {"sale_rosette", "game_top_hud", "game_bottom_hud"}) {
        if (Engine::Node* node = FindInLayout(hidden))
            node->SetVisible(false);
    }
    m_signInButton = dynamic_cast<Button*>(FindInLayout("sign_in_button"));
    if (Button* signIn = m_signInButton) {
        signIn->m_clickSignal.Connect({this, &Hud::OnSignInClicked});
        // The order counts: UpdateSignInIncentive takes the widget at index 1 as the amount's
        // label.
        m_signInIncentive = {signIn->FindWidget("image_coins"), signIn->FindWidget("incentive_amount"),
                             signIn->FindWidget("incentive_free")};
        AttachSquashPulse(signIn, 1250);
    }
    // These three do nothing while their maker is not set; the setter then makes the part later.
    MakeDailyChallengesSection();
    MakeLeaderboardList();
    MakeMiniEventSection();
    m_dailyBonusButton = dynamic_cast<Button*>(FindInLayout("daily_bonus_button"));
    if (m_dailyBonusButton != nullptr) {
        // Hidden until the map is shown and a reward can be claimed.
        m_dailyBonusButton->SetVisible(false);
        m_dailyBonusButton->m_clickSignal.Connect({this, &Hud::OnDailyBonusClicked});
    }
    m_metaMapButton = dynamic_cast<Button*>(FindInLayout("BrindleChallenge_hud"));
    if (m_metaMapButton != nullptr)
        m_metaMapButton->SetVisible(false);
    BindLocalEventButtons();
    if (HudSection* bottom = GetSection(eSection_Bottom))
        m_bottomPlate = dynamic_cast<Widget*>(bottom->GetNode()->FindChild("background"));
    UpdateBottomPlate();
    // Applied by hand once, since the listener added next hears only of later changes.
    OnSafeAreaChanged();
    Engine::SafeAreaChangedChannel.AddListener(this, &Hud::OnSafeAreaChanged);
    // The shown values start from the real ones, so the first frame finds no difference to write.
    m_shownGold = m_callbacks != nullptr ? m_callbacks->GetGold() : 0;
    m_shownLives = m_callbacks != nullptr ? m_callbacks->GetLives() : 0;
    RefreshGoldAndLives();
    // A screen registered before the layout was in gets its sections now.
    m_needsUpdate = true;
}

// Clicks are disconnected while the button pointers are still set, and then the pointers are
// cleared. The sections and buttons made around layout nodes go too, so nothing keeps pointing
// into the old layout.
void Hud::OnLayoutUnloaded()
{
    UnbindTabButtons();
    UnbindSaleButtons();
    UnbindOfferButtons();
    Engine::SafeAreaChangedChannel.RemoveListener(this, &Hud::OnSafeAreaChanged);
    if (m_goldButton != nullptr)
        m_goldButton->m_clickSignal.Disconnect({this, &Hud::OnGoldClicked});
    for (auto& section : m_sections)
        section.reset();
    if (m_dailyBonusButton != nullptr)
        m_dailyBonusButton->m_clickSignal.Disconnect({this, &Hud::OnDailyBonusClicked});
    m_dailyBonusButton = nullptr;
    if (m_signInButton != nullptr)
        m_signInButton->m_clickSignal.Disconnect({this, &Hud::OnSignInClicked});
    m_signInButton = nullptr;
    m_metaMapButton = nullptr;
    m_bottomPlate = nullptr;
    for (auto& button : m_LocalEventButtons)
        button.reset();
    m_dailyChallenges.reset();
    m_leaderboardList.reset();
    m_miniEvent.reset();
    m_goldButton = nullptr;
    m_goldAmount = nullptr;
    m_livesAmount = nullptr;
    m_signInIncentive = {};
    m_saleBadges = {};
}

void Hud::BindLocalEventButtons()
{
    // Like the bottom row's other side buttons, they keep to the device's right edge.
    const float scale = LayoutScaleNow();
    const float marginX =
        scale > 0.0f ? LayoutOffset(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight())).x / scale : 0.0f;
    for (size_t i = 0; i < m_LocalEventButtons.size(); ++i) {
        auto* button = dynamic_cast<Button*>(FindInLayout(LocalEventHudButton::kButtonNames[i]));
        // Cleared first, so a layout without this button leaves the slot null and not with the
        // button of an earlier layout.
        m_LocalEventButtons[i] = nullptr;
        if (button == nullptr)
            continue;
        button->SetPositionX(HudSection::PositionOf(button).x + marginX);
        m_LocalEventButtons[i] = std::make_unique<LocalEventHudButton>(button);
    }
}

// Hands the running events to the buttons in order. With more events than buttons, the rest are
// not shown.
void Hud::ShowLocalEventButtons()
{
    if (LocalEventHudButton::s_events == nullptr)
        return;
    size_t next = 0;
    for (const Engine::String& type : LocalEventHudButton::s_events->GetRunningEventTypes()) {
        if (next == m_LocalEventButtons.size())
            break;
        if (LocalEventHudButton* button = m_LocalEventButtons[next++].get()) {
            button->SetEventType(type);
            button->Show();
        }
    }
}

void Hud::OnGoldClicked(const Engine::String& /*_button*/)
{
    ShowPurchaseGold(kGoldShopSource);
}

// Works in either order with the layout: before it loads the maker is only stored, afterwards the
// section is made at once.
void Hud::SetDailyChallengesSectionMaker(SectionMaker _maker)
{
    m_makeDailyChallengesSection = _maker;
    if (IsLayoutBound())
        MakeDailyChallengesSection();
}

void Hud::MakeDailyChallengesSection()
{
    // The old section goes before a new one is made on the same node, and a null maker simply
    // removes it.
    m_dailyChallenges.reset();
    if (m_makeDailyChallengesSection == nullptr)
        return;
    if (Engine::Node* node = FindInLayout("daily_challenges_hud"))
        m_dailyChallenges = m_makeDailyChallengesSection(node);
}

void Hud::SetMiniEventSectionMaker(SectionMaker _maker)
{
    m_makeMiniEventSection = _maker;
    if (IsLayoutBound())
        MakeMiniEventSection();
}

void Hud::MakeMiniEventSection()
{
    m_miniEvent.reset();
    if (m_makeMiniEventSection == nullptr || GetLayout() == nullptr)
        return;
    // Gets the whole layout, not a single node like the daily challenges.
    m_miniEvent = m_makeMiniEventSection(GetLayout());
    // A section made after ApplySafeArea last ran would miss its offset, so the stored one is
    // applied here.
    if (m_miniEvent)
        m_miniEvent->SetOffset(-LayoutMargins(kMiniEventDesignHeight).x, m_bottomOffset);
}

void Hud::SetLeaderboardListMaker(LeaderboardListMaker _maker)
{
    m_makeLeaderboardList = _maker;
    if (IsLayoutBound())
        MakeLeaderboardList();
}

void Hud::MakeLeaderboardList()
{
    m_leaderboardList.reset();
    if (m_makeLeaderboardList == nullptr)
        return;
    if (Engine::Node* panel = FindInLayout("leaderboard_scrollpane"))
        m_leaderboardList = m_makeLeaderboardList(panel);
    // A level set before the list existed is shown now; 0 means none was set.
    if (m_leaderboardList && m_leaderboardLevel > 0)
        m_leaderboardList->ShowLevel(m_leaderboardLevel);
}

void Hud::SetLeaderboardLevel(int32_t _level)
{
    // Remembered even without a list, for MakeLeaderboardList to pick up.
    m_leaderboardLevel = _level;
    if (m_leaderboardList)
        m_leaderboardList->ShowLevel(_level);
}

void Hud::OnDailyBonusClicked(const Engine::String& /*_button*/)
{
    if (s_dailyBonus != nullptr)
        s_dailyBonus->OnDailyBonusPressed();
}

void Hud::OnSafeAreaChanged()
{
    const Host::SafeAreaInsets insets = Engine::Platform::GetSafeAreaInsets();
    ApplySafeArea(insets.top, insets.bottom);
}

// Turns both insets into offsets for the sections. Sections at the top move down by the top inset;
// the others follow m_bottomOffset, which is kept for a mini-event section made later.
void Hud::ApplySafeArea(float _top, float _bottom)
{
    // Insets come in screen pixels; sections move in layout units.
    const float scale = LayoutScaleNow() > 0.0f ? LayoutScaleNow() : 1.0f;
    // With a gap of 80, a 40 pixel inset at scale 2 takes off 20 and leaves 60.
    m_bottomOffset = BottomEdgeGap(GetLayoutHeight()) - _bottom / scale;
    for (int32_t i = 0; i < eSection_Count; ++i) {
        // A top inset of 60 pixels at scale 2 moves the section by 30 units.
        if (HudSection* section = m_sections[size_t(i)].get())
            section->SetOffset(0.0f, kSections[i].safeAreaSide > 0 ? _top / scale : m_bottomOffset);
    }
    // It is not one of m_sections, so the loop above does not reach it; it also needs the sideways
    // shift to the left edge.
    if (m_miniEvent)
        m_miniEvent->SetOffset(-LayoutMargins(kMiniEventDesignHeight).x, m_bottomOffset);
}

void Hud::ShowSection(eSection _section)
{
    if (HudSection* section = GetSection(_section))
        section->Show();
}

// Starts from everything hidden, so each case below names only what its screen shows and an
// unlisted screen shows no section.
void Hud::UpdateForCurrentScreen()
{
    m_needsUpdate = false;
    for (auto& section : m_sections) {
        if (section)
            section->Hide();
    }
    if (m_dailyChallenges)
        m_dailyChallenges->Hide();
    for (auto& button : m_LocalEventButtons)
        if (button)
            button->Hide();
    if (m_miniEvent)
        m_miniEvent->Hide();
    // Switched on before the switch, because the map case may return early and would otherwise
    // keep the last screen's state.
    if (m_goldButton != nullptr)
        m_goldButton->SetTouchEnabled(true);
    // The shop, mode info and level info screens show the gold but do not let it be pressed.
    bool goldActive = true;
    switch (m_currentScreenId) {
    case 3:
    case ScreenId::kContinue:
    case ScreenId::kReward:
        ShowSection(eSection_Top);
        break;
    case ScreenId::kMap:
        // Sections slide in once the map has finished preparing.
        if (m_callbacks != nullptr && !m_callbacks->IsMapReady(m_currentScreen)) {
            // Tries again on the next frame; until then all sections stay hidden.
            m_needsUpdate = true;
            return;
        }
        for (const eSection section : {eSection_Top, eSection_Middle, eSection_Bottom, eSection_Sale, eSection_Tabs})
            ShowSection(section);
        ShowLocalEventButtons();
        if (m_dailyChallenges)
            m_dailyChallenges->Show();
        // An event may also become due later on the map; UpdateScreen handles that.
        if (m_miniEvent && s_isMiniEventDue != nullptr && s_isMiniEventDue())
            m_miniEvent->Show();
        if (m_dailyBonusButton != nullptr && s_dailyBonus != nullptr)
            m_dailyBonusButton->SetVisible(s_dailyBonus->HasRewardToClaim());
        break;
    case ScreenId::kShop:
    case ScreenId::kModeInfo:
        ShowSection(eSection_Top);
        goldActive = false;
        break;
    case ScreenId::kLevelInfo:
        ShowSection(eSection_Top);
        ShowLeaderboardOrLogin();
        goldActive = false;
        break;
    case ScreenId::kWin:
        ShowLeaderboardOrLogin();
        break;
    case ScreenId::kLose:
        // The tower's lose screen and guest bird levels get the top section without leaderboard or
        // login.
        if (!IsClassNamed(m_currentScreen, "ChallengeTowerLoseScreen")
            && !(m_callbacks != nullptr && m_callbacks->IsGuestBirdLevel()))
            ShowLeaderboardOrLogin();
        ShowSection(eSection_Top);
        break;
    case ScreenId::kTowerMap:
        ShowLocalEventButtons();
        ShowSection(eSection_Top);
        break;
    default:
        break;
    }
    if (m_goldButton != nullptr)
        m_goldButton->SetTouchEnabled(goldActive);
    // A news feed that went empty takes its button away at any screen change.
    UpdatePromoButtons();
    RefreshGoldAndLives();
}

// Signed-in players get the leaderboard, others the login section, and neither appears when social
// features are not available.
void Hud::ShowLeaderboardOrLogin()
{
    if (m_callbacks == nullptr || !m_callbacks->AreSocialFeaturesAvailable())
        return;
    if (m_callbacks->IsSignedIn()) {
        ShowSection(eSection_Leaderboard);
        // Shown again: the friends' scores are asked anew.
        if (m_leaderboardList)
            m_leaderboardList->Refresh(0);
        return;
    }
    ShowSection(eSection_Login);
    UpdateSignInIncentive();
}

void Hud::UpdateSignInIncentive()
{
    if (m_callbacks == nullptr || !m_callbacks->HasPlayer())
        return;
    // The reward for signing in is offered only to players not yet connected to a social network.
    const bool show = !m_callbacks->IsConnectedToSocialNetwork();
    // An amount of 20 reads "+20".
    if (auto* amount = dynamic_cast<TextLabel*>(m_signInIncentive[1]))
        amount->SetText(Engine::String(("+" + std::to_string(SignInFlow::GetSignInGoldAmount())).c_str()), false);
    for (Engine::Node* widget : m_signInIncentive) {
        if (widget != nullptr)
            widget->SetVisible(show);
    }
}

void Hud::RefreshGoldAndLives()
{
    if (m_goldAmount != nullptr)
        m_goldAmount->SetText(Engine::String(FormatNumberWithCommas(m_shownGold).c_str()), false);
    // Negative lives are shown as 0; cast to unsigned, -1 would read as 4294967295.
    if (m_LivesSection)
        m_LivesSection->SetLivesText(uint32_t(m_shownLives > 0 ? m_shownLives : 0));
}

// The steps up to the m_isEnabled check run even while the HUD is disabled. After it, a pending
// screen change comes first, so that the sections are updated in the state the new screen needs.
void Hud::UpdateScreen(uint32_t _frameTime)
{
    UpdateCoinIcon(_frameTime);
    // An unlimited period that runs out while the game runs ends here, not at the next start.
    if (LiveshudSection::s_source != nullptr)
        LiveshudSection::s_source->UpdateUnlimitedLives();
    if (m_mapEntered && CanShowScreen() && m_currentScreenId == kMapScreenId && !IsCurrentScreenPopup()) {
        // Cleared before the call, so one entry to the map is announced once, even if the handler
        // opens a screen.
        m_mapEntered = false;
        if (s_onMapEntered != nullptr)
            s_onMapEntered();
    }
    if (!m_isEnabled)
        return;
    if (m_needsUpdate)
        UpdateForCurrentScreen();
    for (auto& section : m_sections) {
        if (section)
            section->Update(float(_frameTime));
    }
    if (m_dailyChallenges)
        m_dailyChallenges->Update(float(_frameTime));
    for (auto& button : m_LocalEventButtons)
        if (button)
            button->Update(_frameTime);
    if (m_miniEvent) {
        // An event that starts or ends on the map slides the section without a screen change.
        const bool due = s_isMiniEventDue != nullptr && s_isMiniEventDue();
        // Acts only when the section's state differs from the event's, so a slide is not started
        // again on each frame. While the map is still preparing, m_needsUpdate holds it back.
        if (m_currentScreenId == ScreenId::kMap && !m_needsUpdate && due != m_miniEvent->IsShowing())
            due ? m_miniEvent->Show() : m_miniEvent->Hide();
        m_miniEvent->Update(float(_frameTime));
    }
    if (m_leaderboardList) {
        if (!CanShowScreen())
            m_leaderboardList->Suspend();
        m_leaderboardList->Update();
    }
    const int32_t gold = m_callbacks != nullptr ? m_callbacks->GetGold() : 0;
    const int32_t lives = m_callbacks != nullptr ? m_callbacks->GetLives() : 0;
    // The values are polled, but the labels are written only when one of them has changed.
    if (gold != m_shownGold || lives != m_shownLives) {
        m_shownGold = gold;
        m_shownLives = lives;
        RefreshGoldAndLives();
    }
    UpdateBottomPlate();
    UpdateTabBadges(_frameTime);
    UpdateSaleTimers();
    ShowPendingPurchaseResult();
    UpdateOfferButtons(_frameTime);
    if (m_LivesSection) {
        // The lives timer needs refreshing only while the top section can be seen.
        const HudSection* top = GetSection(eSection_Top);
        if (top != nullptr && top->IsShowing())
            m_LivesSection->RefreshTimer();
        m_LivesSection->Update(_frameTime);
    }
    // Hidden afresh on each frame, so a badge made visible elsewhere goes away again here.
    for (Engine::Node* badge : m_saleBadges) {
        if (badge != nullptr)
            badge->SetVisible(false);
    }
    // The mailbox is fetched on map time only; accepts go on everywhere.
    if (m_currentScreenId == kMapScreenId && !m_needsUpdate)
        UpdateMessagesBadge(_frameTime);
    // A failed deletion clears CurrentAccept, so this call also makes the retry.
    AcceptNextMessage();
}

// Shows the plate only when a visible button stands on it, so that no empty bar remains. It runs
// every frame because buttons come and go without a screen change.
void Hud::UpdateBottomPlate()
{
    const HudSection* bottom = GetSection(eSection_Bottom);
    if (m_bottomPlate == nullptr || bottom == nullptr)
        return;
    const Engine::Rect plate = m_bottomPlate->GetContentRect();
    const Engine::Mtx44& world = m_bottomPlate->GetWorldTransform();
    // Two opposite corners are taken to world space, where either may have the larger y; the
    // comparison below therefore uses their minimum and maximum.
    const float top = world.TransformPoint(Engine::Vec2(plate.minX, plate.minY)).y;
    const float base = world.TransformPoint(Engine::Vec2(plate.maxX, plate.maxY)).y;
    bool carries = false;
    // The local-event buttons stand above the plate, in the same dialog.
    for (Engine::Node* child = bottom->GetNode()->GetFirstChild(); child != nullptr && !carries;
         child = child->GetNextSibling()) {
        // For a plate from 900 to 1000, a button at 950 counts and one at 850 does not.
        const float y = HudSection::WorldPositionOf(child).y;
        carries = child != m_bottomPlate && child->IsVisible() && dynamic_cast<Button*>(child) != nullptr
                  && y >= std::min(top, base) && y <= std::max(top, base);
    }
    m_bottomPlate->SetVisible(carries);
}

// Tells how many pixels at the screen's bottom the plate covers, and 0 when the plate or its
// section is hidden.
float Hud::GetBottomBarCover()
{
    const HudSection* bottom = GetSection(eSection_Bottom);
    if (m_bottomPlate == nullptr || bottom == nullptr || !m_bottomPlate->IsVisible() || !bottom->GetNode()->IsVisible())
        return 0.0f;
    const Engine::Rect plate = m_bottomPlate->GetContentRect();
    const float top = m_bottomPlate->GetWorldTransform().TransformPoint(Engine::Vec2(plate.minX, plate.minY)).y;
    // On a screen 1000 high, a plate top at 900 covers 100. A plate pushed below the screen gives
    // 0, not a negative height.
    return std::max(0.0f, float(Engine::GetScreenHeight()) - top);
}

// The frame is 640 layout units wide and as high as the screen: at scale 1.5 it is 960 pixels
// wide. The offset moves it sideways only.
void Hud::FitToScreen()
{
    const float width = float(Engine::GetScreenWidth());
    const float height = float(Engine::GetScreenHeight());
    const float scale = LayoutScale(width, height);
    SetFrame(640.0f * scale, height, scale, LayoutOffset(width, height).x, 0.0f);
}

} // namespace Kelvane::Fizzgrove
