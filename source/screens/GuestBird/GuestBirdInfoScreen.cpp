/*
 * Shows the guest bird event panel and starts its levels. Two state machines run side by side:
 * m_state decides what the screen offers, while m_panelState plays the star animations. Loading
 * the layout starts both and UpdateScreen moves them on, handling pending rewards once the panel
 * is no longer busy. The number of stars already seen is kept outside the instance, so the next
 * opening reveals only the new ones. A play has to pass the content, ticket and level checks, in
 * that order, before a ticket is spent.
 */
#include "source/screens/GuestBird/GuestBirdInfoScreen.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Colour.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Timeline/FlashPlayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TimerWidget.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/screens/ContentScreens/DownloadContentScreen.h"
#include "source/screens/EventReward/EventRewardScreen.h"
#include "source/screens/GuestBird/PurchaseGuestBirdTicketScreen.h"
#include "source/screens/Rewards/ChestRewardScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kEventType = "Local_Guest_Bird";
constexpr float kStarStepSeconds = 0.1f;

// The instance whose layout was loaded last, so the static queries can answer without a screen
// pointer. Cleared when that instance unloads its layout or is destroyed.
GuestBirdInfoScreen* s_shown = nullptr;
// Stars the player has already seen; the reveal starts from this number.
uint32_t s_shownPrimary = 0;
uint32_t s_shownSecondary = 0;

LocalEventGuestBirdProperties* RunningEvent()
{
    // A missing service, no running event and an event of another type all give null, and callers
    // treat them alike as no event.
    LocalEventService* local = LocalEventService::Find();
    return dynamic_cast<LocalEventGuestBirdProperties*>(local != nullptr ? local->GetEvent(kEventType) : nullptr);
}

const LocalGuestBirdEventSaveData* Record()
{
    return LocalGuestBirdManager::Record();
}

uint32_t Collected()
{
    return Record() != nullptr ? Record()->primary_collected : 0;
}

bool EverySlotGranted()
{
    const LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
    const int32_t slots = manager != nullptr ? int32_t(manager->GetRewardSlotCount()) : 0;
    // False without a record, so a player who has not begun is not taken for one who has finished.
    return Record() != nullptr && Record()->award_consumed >= slots;
}

void SetButtonActive(Button* _button, bool _active)
{
    if (_button != nullptr)
        _button->SetActive(_active);
}

// A flash of _animation over _star, starting after _delay seconds; null when not loaded.
Engine::FlashPlayerNode* AttachStarAnimation(Widget& _star, uint32_t _animation, float _delay)
{
    Engine::FlashAnimationData* data = GetLoadedTimeline(_animation);
    if (data == nullptr || _star.GetParent() == nullptr)
        return nullptr;
    auto* node = new Engine::FlashPlayerNode(data, Engine::kFlashOnce, nullptr, true);
    node->SetStartDelay(_delay);
    node->SetPosition(_star.GetTransform()->GetPosition());
    // The flash becomes the star's sibling, not its child, so it can play on while the star itself
    // is hidden.
    _star.GetParent()->AddChild(node);
    return node;
}

} // namespace

GuestBirdInfoScreen::GuestBirdInfoScreen() : GUIScreen(kLayoutName, uint32_t(ScreenId::kModeInfo), 0) {}

GuestBirdInfoScreen::~GuestBirdInfoScreen()
{
    // Covers a screen destroyed without a transition out: the channel must not keep a deleted
    // listener.
    Engine::DidBecomeActiveChannel.RemoveListener(this, &GuestBirdInfoScreen::OnBecameActive);
    // Another instance may have taken the place since, so only this one's own entry is cleared.
    if (s_shown == this)
        s_shown = nullptr;
}

void GuestBirdInfoScreen::SetShownCounts(uint32_t _primary, uint32_t _secondary)
{
    // Sets where the next opening starts: with 3 here and 5 stars collected, three are drawn at
    // once and two are revealed.
    s_shownPrimary = _primary;
    s_shownSecondary = _secondary;
}

bool GuestBirdInfoScreen::IsShownPanelIdle()
{
    return s_shown != nullptr && s_shown->IsLayoutBound() && !s_shown->IsPanelBusy();
}

uint32_t GuestBirdInfoScreen::GetShownPrimary()
{
    return s_shownPrimary;
}

void GuestBirdInfoScreen::OnLayoutLoaded()
{
    s_shown = this;
    Scene* root = GetLayout();
    m_content = dynamic_cast<Dialog*>(root->FindWidget("content"));
    // m_content stays null in that case, and UpdateScreen then returns at once on each frame.
    if (m_content == nullptr) {
        Engine::LogError("GuestBirdInfoScreen: the layout has no dialog \"content\"");
        return;
    }
    m_back = dynamic_cast<Button*>(m_content->FindWidget("button_back"));
    m_play = dynamic_cast<Button*>(m_content->FindWidget("button_play"));
    m_tokenTime = m_content->FindWidget("text_token_time");
    // The smaller number counts. New stars stay hidden for the reveal, and a shown count left over
    // from a fuller record does not draw stars the player no longer has.
    m_stars = GuestBirdProgress::SetUpProgressStars(*m_content, std::min(Collected(), s_shownPrimary));
    m_markers.clear();
    GuestBirdProgress::SetUpRewardMarkers(*m_content, Record() != nullptr ? Record()->award_reached : 0, m_markers);
    m_guestTimer = std::make_unique<TimerWidget>(TimerWidget::kDeviceTime);
    m_ticketTimer = std::make_unique<TimerWidget>(TimerWidget::kDeviceTime);
    m_bonusTimer = std::make_unique<TimerWidget>(TimerWidget::kDeviceTime);
    // The running period's end, as the manager keeps it; read from the event itself, which runs
    // before the manager has its settings.
    const LocalEventGuestBirdProperties* event = RunningEvent();
    m_guestTimer->Bind(root, event != nullptr ? event->GetEndTime() : 0, "timer_guest");
    // Bound with 0 for now; RefreshTickets sets the real time when there is a countdown to show.
    m_ticketTimer->Bind(root, 0, "timer_ticket");
    if (m_back != nullptr)
        m_back->m_clickSignal.Connect({this, &GuestBirdInfoScreen::OnBack});
    if (m_play != nullptr) {
        m_play->m_clickSignal.Connect({this, &GuestBirdInfoScreen::PlayPressed});
        Hud::AttachSquashPulse(m_play, kPlayPulseMs);
    }
    // Comes after the widgets and timers are set, because the set-up reaches for m_play,
    // m_tokenTime, m_ticketTimer and m_bonusTimer.
    SetUpPanel();
    // Keeps both buttons off until the pending rewards have been looked at.
    SetState(eSetUp);
}

void GuestBirdInfoScreen::OnLayoutUnloaded()
{
    // Disconnecting needs the button pointers, so it comes before they are cleared below.
    if (m_back != nullptr)
        m_back->m_clickSignal.Disconnect({this, &GuestBirdInfoScreen::OnBack});
    if (m_play != nullptr)
        m_play->m_clickSignal.Disconnect({this, &GuestBirdInfoScreen::PlayPressed});
    // SetState releases this pack when eSetUp is left, but the reset below does not go through
    // SetState, so a screen closed during set-up has to release it here.
    if (m_state == eSetUp)
        GameHelper::UnloadResourcePack(kChallengeTowerPack);
    m_content = nullptr;
    m_back = m_play = nullptr;
    m_tokenTime = nullptr;
    m_stars.clear();
    m_markers.clear();
    m_guestTimer.reset();
    m_ticketTimer.reset();
    m_bonusTimer.reset();
    m_bird = nullptr;
    m_starAnimations.clear();
    // With the old value kept, the next load's SetState(eSetUp) could be taken for a repeat and
    // skipped. The same holds for the panel state.
    m_state = -1;
    m_panelState = -1;
    if (s_shown == this)
        s_shown = nullptr;
}

void GuestBirdInfoScreen::SetUpPanel()
{
    LocalEventService* local = LocalEventService::Find();
    const auto* kind = dynamic_cast<const LocalEventGuestBirdProperties*>(
        local != nullptr ? local->GetEventProperties(kEventType) : nullptr);
    const LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
    // The event's own properties come first; 0 means they name no bird, and the manager then picks
    // one from the local time.
    uint32_t bird = kind != nullptr ? kind->GetGuestBird() : 0;
    if (bird == 0 && manager != nullptr)
        bird = manager->GetBirdForTime(manager->LocalNow());
    RefreshTickets();
    if (m_tokenTime != nullptr)
        m_tokenTime->SetVisible(false);
    Widget* placeholder = m_content->FindWidget("image_guestbird");
    // Bird 0 is none (no event runs): there is no animation to look for.
    m_bird = placeholder != nullptr && bird != 0 ? GuestBirdProgress::AddGuestBirdAnimation(*placeholder, GuestBirds::GetPanelAnimationId(bird),
                                                                             GuestBirds::GetPanelScale(bird), Engine::kFlashLoop)
                                    : nullptr;
    // Without a bird there is no event to show: the screen closes once it is in, its
    // placeholders never drawn.
    GetLayout()->SetVisible(m_bird != nullptr);
    if (m_bird == nullptr) {
        m_panelState = ePanelNoBird;
        return;
    }
    SetUpBonusArea();
    // After a fresh load the panel state is -1, so the reveal starts. A panel already at rest
    // keeps its state and does not replay it.
    if (m_panelState != ePanelIdle && m_panelState != ePanelSettled)
        SetPanelState(ePanelReveal);
}

void GuestBirdInfoScreen::SetUpBonusArea()
{
    auto* collected = dynamic_cast<Button*>(m_content->FindWidget("bonus_collected"));
    auto* feathers = dynamic_cast<Button*>(m_content->FindWidget("bonus_feathers"));
    // Both areas are buttons in the layout but only display something here, so they stay inactive.
    SetButtonActive(collected, false);
    SetButtonActive(feathers, false);
    const LocalGuestBirdEventSaveData* record = Record();
    // Without a record the bonus counts as not taken, and the feather side shows with none earned.
    const bool consumed = record != nullptr && record->has_consumed_bonus;
    if (collected != nullptr)
        collected->SetVisible(consumed);
    if (feathers != nullptr)
        feathers->SetVisible(!consumed);
    // Left uncapped here; the count text limits it to kBonusFeathers, so extra feathers never read
    // as more than the goal.
    const uint32_t earned = record != nullptr ? record->secondary_collected : 0;
    // Feather i lights up from the i-th one collected: with 2 earned, gold_feather1 and
    // gold_feather2 show and later ones stay hidden.
    for (uint32_t i = 1; i <= LocalGuestBirdManager::kBonusFeathers; ++i)
        if (Widget* feather
            = feathers != nullptr ? feathers->FindWidget(("gold_feather" + std::to_string(i)).c_str(), true) : nullptr)
            feather->SetVisible(!consumed && earned >= i);
    // The bar says how far the feathers are, so it never shows bare.
    if (TextLabel* count = feathers != nullptr ? feathers->GetTextLabel("text_feathers_count") : nullptr)
        count->SetText((std::to_string(std::min(earned, LocalGuestBirdManager::kBonusFeathers)) + " / "
                        + std::to_string(LocalGuestBirdManager::kBonusFeathers))
                           .c_str(),
                       false);
    if (Widget* heading = m_content->FindWidget("text_feathers_heading"))
        heading->SetVisible(!consumed);
    // The bonus's countdown counts nothing until the bonus is taken.
    Engine::Node* timer = GetLayout()->FindDescendant("timer_bonus");
    if (timer != nullptr)
        timer->SetVisible(consumed);
    // The rest fills the reward side, which is visible only once the bonus has been taken.
    if (!consumed || collected == nullptr)
        return;
    const LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
    // Stops after three items or at the end of a shorter bonus list. Widget names count from 1, so
    // item 0 goes to bonus_reward1 and text_bonus1_value.
    for (size_t i = 0; manager != nullptr && i < 3 && i < manager->GetBonus().size(); ++i) {
        const LocalGuestBirdManager::Reward& item = manager->GetBonus()[i];
        // A negative amount is shown as 0; cast directly to unsigned, -1 would become 4294967295.
        const RewardUIData shown = RewardUtils::GetRewardUIData(item.rewardName, uint32_t(std::max(item.amount, 0)));
        // An item without an icon id keeps the picture the layout gave it.
        if (auto* icon = dynamic_cast<Image*>(collected->FindWidget(("bonus_reward" + std::to_string(i + 1)).c_str(), true)))
            if (shown.m_iconId != 0)
                icon->SetTexture(shown.m_iconId, false);
        if (TextLabel* value = collected->GetTextLabel(("text_bonus" + std::to_string(i + 1) + "_value").c_str()))
            value->SetText(shown.m_text, false);
    }
    if (timer != nullptr)
        m_bonusTimer->Bind(GetLayout(), manager != nullptr ? manager->GetEventEndTime() : 0, "timer_bonus");
}

void GuestBirdInfoScreen::RefreshTickets()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Both kinds are added up for the text only; a play is paid from one kind alone, as
    // PlayPressed checks.
    const int32_t tickets = player != nullptr ? player->GetGameTickets() + player->GetGuestBirdTickets() : 0;
    // The count is what the player holds, not what a play costs: the words say so.
    if (TextLabel* label = m_play != nullptr ? m_play->GetTextLabel("text_tokens") : nullptr)
        label->SetText((std::to_string(tickets) + (tickets == 1 ? " ticket" : " tickets")).c_str(), false);
    // Without tickets the free one's countdown shows, once there is one to count: zeros would
    // promise a ticket that is not coming.
    const LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
    const bool counting
        = manager != nullptr && manager->GetFreePlaysTime() != LocalGuestBirdEventSaveData::kNoCountdown;
    // True only when a manager exists, which the use of manager further down relies on.
    const bool none = tickets <= 0 && counting;
    if (m_tokenTime != nullptr)
        m_tokenTime->SetVisible(none);
    if (m_ticketTimer != nullptr) {
        // Set both ways on each call, so the countdown goes as soon as a ticket arrives. If the
        // local clock is 3600 ahead of the device's and the free ticket is due at local 10000, the
        // timer gets 10000 - 3600 = 6400.
        m_ticketTimer->SetVisible(none);
        // The countdown is kept on the local clock; the timer counts on the device's.
        if (none)
            m_ticketTimer->SetTimeRemaining(manager->GetFreePlaysTime() - (manager->LocalNow() - uint32_t(Engine::Time::Now())));
    }
}

void GuestBirdInfoScreen::SetState(int32_t _state)
{
    // Repeating a state does nothing, so the resource pack is not loaded a second time.
    if (_state == m_state)
        return;
    // The counterpart of the load under eSetUp: each change out of that state releases the pack
    // once.
    if (m_state == eSetUp)
        GameHelper::UnloadResourcePack(kChallengeTowerPack);
    m_state = _state;
    const auto buttons = [this](bool _back, bool _play, uint32_t _image) {
        // Logged only when the back button goes from inactive to active, not each time the buttons
        // are set.
        if (_back && m_back != nullptr && !m_back->IsActive())
            Engine::LogInfo(kButtonsOnLine);
        SetButtonActive(m_back, _back);
        SetButtonActive(m_play, _play);
        if (auto* image = dynamic_cast<Image*>(m_play != nullptr ? m_play->FindWidget("play_meta_button", true) : nullptr))
            image->SetTexture(_image, false);
    };
    switch (_state) {
    case eNoEvent:
    case ePeriodOver:
        buttons(true, false, kPlayUnavailable);
        // Colours the bird opaque black while there is nothing to play.
        if (m_bird != nullptr)
            m_bird->SetLayerSpritesColour(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
        break;
    case eRunning:
        buttons(true, true, kPlayAvailable);
        break;
    case eSetUp:
        buttons(false, false, kPlayUnavailable);
        GameHelper::LoadResourcePack(kChallengeTowerPack);
        break;
    // A state that is passed through, not stayed in: the nested call picks the lasting one. An
    // ended event is asked about first, so ePeriodOver wins even if another event is running.
    case eDeciding: {
        const LocalEventService* local = LocalEventService::Find();
        if (local != nullptr && local->HasEndedEvents())
            SetState(ePeriodOver);
        else
            SetState(RunningEvent() != nullptr ? eRunning : eNoEvent);
        break;
    }
    // eShowingRewards lands here, which keeps both buttons off while a reward popup is opened.
    default:
        buttons(false, false, kPlayUnavailable);
        break;
    }
}

void GuestBirdInfoScreen::HandlePendingRewards()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Only the head of the list decides what happens; each path below leaves eSetUp.
    const PendingEventReward* first = player != nullptr ? player->GetFirstPendingEventReward() : nullptr;
    if (first == nullptr) {
        SetState(eDeciding);
        return;
    }
    // The popup takes its record off the list when its own layout loads, so nothing is removed
    // here.
    if (first->type == PendingEventReward::kLocalGuestBirdTier) {
        EventRewardScreen::ShowForPendingReward();
        SetState(eShowingRewards);
        return;
    }
    // A record of another kind is left on the list untouched.
    if (first->type != PendingEventReward::kLocalGuestBirdBundle) {
        SetState(eDeciding);
        return;
    }
    // Bundle records in a row at the head share one chest. With bundle, bundle, tier on the list,
    // the chest gets two and the tier record stays pending.
    std::vector<PendingEventReward> bonus;
    while (player->GetFirstPendingEventReward() != nullptr &&
           player->GetFirstPendingEventReward()->type == PendingEventReward::kLocalGuestBirdBundle)
        bonus.push_back(player->TakePendingEventReward());
    if (auto* chest = Hud::GetInstance().ShowPopup<ChestRewardScreen>())
        chest->SetRewards(bonus);
    SetState(eShowingRewards);
}

void GuestBirdInfoScreen::UpdateScreen(uint32_t _frameTime)
{
    if (!IsLayoutBound() || m_content == nullptr)
        return;
    // Nothing advances during a window transition, so the star reveal does not run off before the
    // screen is in place.
    const Engine::Window* window = Engine::Window::s_instance;
    if (window != nullptr && window->IsTransitioning())
        return;
    // Returns right after the pop, since the code below works on a layout that may be going away.
    if (m_panelState == ePanelNoBird) {
        OnBack("");
        return;
    }
    switch (m_state) {
    case eRunning:
        if (RunningEvent() == nullptr)
            SetState(eNoEvent);
        break;
    // Rewards wait for the star animations, so a popup does not open over them.
    case eSetUp:
        if (!IsPanelBusy())
            HandlePendingRewards();
        break;
    case eShowingRewards:
        SetState(eDeciding);
        [[fallthrough]];
    case eNoEvent:
        // The state is asked for again because the case above can arrive here with eRunning or
        // ePeriodOver just chosen, and those must stay.
        if (m_state == eNoEvent && RunningEvent() != nullptr)
            SetState(eRunning);
        break;
    default:
        break;
    }
    UpdatePanel(_frameTime);
    // The markers bob by the total time, so it is summed up here and not reset per frame.
    m_elapsedMs += _frameTime;
    GuestBirdProgress::BobRewardMarkers(m_markers, m_elapsedMs);
}

void GuestBirdInfoScreen::SetPanelState(int32_t _state)
{
    if (_state == m_panelState)
        return;
    m_panelState = _state;
    if (_state == ePanelReveal) {
        m_wait = 0.0f;
        // Capped by the number of star widgets, because it bounds the index into m_stars below.
        const uint32_t target = std::min(uint32_t(m_stars.size()), Collected());
        float lastLength = 0.0f;
        // Picks up after the stars already seen: with 3 seen and 5 collected, indices 3 and 4 are
        // revealed after 0.4 and 0.5 seconds.
        for (uint32_t i = s_shownPrimary; i < target; ++i) {
            m_stars[i]->SetVisible(true);
            const float delay = float(i + 1) * kStarStepSeconds;
            if (Engine::FlashPlayerNode* flash = AttachStarAnimation(*m_stars[i], kStarReveal, delay)) {
                m_starAnimations.emplace_back(flash, delay);
                lastLength = flash->GetPlayer() != nullptr ? flash->GetPlayer()->GetDuration() : 0.0f;
            }
        }
        // The last new star starts at target * 0.1 seconds, so 5 collected stars wait 0.5 seconds
        // plus the last flash's length. With nothing new the length is 0, but the 0.5 seconds
        // still pass.
        m_wait = float(target) * kStarStepSeconds + lastLength;
    } else if (_state == ePanelFlyAway) {
        m_starAnimations.clear();
        // The stars fly away only when every reward slot has been granted. Otherwise the panel
        // settles at once, and the nested call records the shown count.
        if (!EverySlotGranted()) {
            SetPanelState(ePanelSettled);
            return;
        }
        float step = 2.0f;
        // Goes from the last star to the first, with delays of 0.2, 0.3, 0.4 seconds and so on.
        // Testing before the decrement keeps the unsigned index from wrapping below 0.
        for (size_t i = m_stars.size(); i-- > 0; step += 1.0f) {
            m_stars[i]->SetVisible(i + 1 != m_stars.size());
            if (Engine::FlashPlayerNode* flash = AttachStarAnimation(*m_stars[i], kStarFlyAway, step * kStarStepSeconds))
                m_starAnimations.emplace_back(flash, step * kStarStepSeconds);
        }
    } else if (_state == ePanelSettled) {
        // Recorded only on settling, so a screen closed in the middle of a reveal shows the same
        // stars as new next time.
        s_shownPrimary = Collected();
    }
}

void GuestBirdInfoScreen::UpdatePanel(uint32_t _frameTime)
{
    if (m_panelState == ePanelReveal) {
        // Frame time comes in milliseconds, the wait is kept in seconds.
        m_wait -= float(_frameTime) / 1000.0f;
        if (m_wait <= 0.0f)
            SetPanelState(ePanelFlyAway);
    } else if (m_panelState == ePanelFlyAway) {
        bool playing = false;
        for (size_t i = 0; i < m_starAnimations.size(); ++i) {
            Engine::FlashPlayer* player = m_starAnimations[i].first->GetPlayer();
            const bool still = player != nullptr && player->IsPlaying();
            playing = playing || still;
            // The animations were added from the last star backwards, so animation 0 belongs to
            // the last star: with 10 stars, i = 0 hides index 9.
            if (still && i < m_stars.size())
                m_stars[m_stars.size() - 1 - i]->SetVisible(false);
        }
        // Also reached when no animation could be attached, so an unloaded timeline does not hold
        // the panel in this state.
        if (!playing)
            SetPanelState(ePanelIdle);
    } else if (m_panelState == ePanelIdle && !EverySlotGranted()) {
        // Fly-away needs every slot granted, so getting here means that has changed since. The
        // stars and markers are built again from the present record.
        m_stars = GuestBirdProgress::SetUpProgressStars(*m_content, Collected());
        GuestBirdProgress::SetUpRewardMarkers(*m_content, Record() != nullptr ? Record()->award_reached : 0, m_markers);
        SetPanelState(ePanelSettled);
    }
    // Asked on each update, because tickets and the free ticket's countdown can change while the
    // screen is open.
    RefreshTickets();
    for (TimerWidget* timer : {m_guestTimer.get(), m_ticketTimer.get(), m_bonusTimer.get()})
        if (timer != nullptr)
            timer->Update(_frameTime);
}

void GuestBirdInfoScreen::PlayPressed(const Engine::String& /*_source*/)
{
    LocalEventGuestBirdProperties* event = RunningEvent();
    // The event can end between the last update and the press.
    if (event == nullptr)
        return;
    // Picked once per press and used for the content check and the start alike; a second pick
    // could name a level whose packs were not checked.
    const uint32_t level = event->PickLevel();
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    const DLCManager* content = registry != nullptr ? registry->GetService<DLCManager>() : nullptr;
    // Without a content service this check is skipped and the play goes on.
    if (content != nullptr && !content->ArePacksForLevelReady(int32_t(level))) {
        if (auto* download = Hud::GetInstance().ShowPopup<DownloadContentScreen>(1, false, true, true, false))
            download->SetCloseWhenDone(true);
        return;
    }
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const auto need = int32_t(LocalGuestBirdManager::GetTicketsToPlay());
    if (player == nullptr)
        return;
    // One kind has to cover the whole price: at a price of 2, one ticket of each kind still opens
    // the shop.
    if (player->GetGuestBirdTickets() < need && player->GetGameTickets() < need) {
        // Kept open behind the shop: a purchase plays on when the hub has focus again.
        if (auto* shop = Hud::GetInstance().ShowPopup<PurchaseGuestBirdTicketScreen>(1, true))
            shop->SetupTicketBundles(PurchaseGuestBirdTicketScreen::kModeGuestBird);
        return;
    }
    // A pool level the main map lacks costs nothing: the tickets are spent only for a level.
    MapDescriptionLevel* description = ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(kMainMapId, level);
    if (description == nullptr) {
        Engine::LogError(("GuestBirdInfoScreen: the pool's level " + std::to_string(level) +
                          " is not on the main map; nothing starts")
                             .c_str());
        return;
    }
    SpendTicketsToPlay(*player, need);
    // Both guest bird marks are set before StartLevel, so they are in place when the level begins.
    Game::SetPlayingWithGuestBird(true);
    description->SetGuestBirdChallenge(true);
    Hud::GetInstance().StartLevel(description);
}

bool GuestBirdInfoScreen::SpendTicketsToPlay(TQNPlayer& _player, int32_t _need)
{
    // Guest bird tickets are used first, and the two kinds are never mixed: with 1 guest bird
    // ticket, 3 game tickets and a price of 2, two game tickets are spent.
    if (_player.GetGuestBirdTickets() >= _need)
        return _player.SpendGuestBirdTickets(_need);
    return _player.SpendGameTickets(_need);
}

void GuestBirdInfoScreen::OnFirstShow()
{
    GUIScreen::OnFirstShow();
    // Runs the focus steps on the first show as well, so the play button and a waiting shop result
    // are looked at then too.
    GainFocus();
}

void GuestBirdInfoScreen::GainFocus()
{
    GUIScreen::GainFocus();
    // Only a running event turns play on again; in the other states the button keeps what SetState
    // gave it.
    if (m_state == eRunning)
        SetButtonActive(m_play, true);
    // Back from the ticket shop after a purchase: the play goes on at once.
    auto* shop = Hud::GetInstance().GetCachedScreen<PurchaseGuestBirdTicketScreen>();
    if (shop != nullptr && shop->GetMode() == PurchaseGuestBirdTicketScreen::kModeGuestBird
        && shop->GetResult() == PurchaseGuestBirdTicketScreen::kResultBought) {
        // Reset before playing: the shop screen is cached, and a result left at bought would start
        // another play on the next focus.
        shop->SetResult(PurchaseGuestBirdTicketScreen::kResultOpen);
        PlayPressed();
    }
}

void GuestBirdInfoScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

bool GuestBirdInfoScreen::HandleBack()
{
    OnBack("");
    return true;
}

void GuestBirdInfoScreen::OnTransitionInStarted()
{
    GUIScreen::OnTransitionInStarted();
    // Removing first keeps a single registration, even if two transitions in follow each other
    // without one out.
    Engine::DidBecomeActiveChannel.RemoveListener(this, &GuestBirdInfoScreen::OnBecameActive);
    Engine::DidBecomeActiveChannel.AddListener(this, &GuestBirdInfoScreen::OnBecameActive);
}

void GuestBirdInfoScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    // From here the screen no longer hears the app becoming active; the next transition in
    // registers it again.
    Engine::DidBecomeActiveChannel.RemoveListener(this, &GuestBirdInfoScreen::OnBecameActive);
}

} // namespace Kelvane::Fizzgrove
