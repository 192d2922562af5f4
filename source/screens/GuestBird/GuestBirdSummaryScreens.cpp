/*
 * Fills the popups shown after a won or lost guest-bird level. The running local event supplies
 * the bird's animations and scale, while the manager's save record supplies the progress drawn on
 * the win popup. Set-up places the bird on a layout widget, the per-frame updates drive it, and
 * the unload and release overrides clear it again. Both screens leave through the same helper,
 * which opens the map.
 */
#include "source/screens/GuestBird/GuestBirdSummaryScreens.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/screens/Map/MapScreen.h"

namespace Kelvane::Fizzgrove {

namespace {

// Casting a null pointer gives null, so one null test by the caller covers a missing service, no
// such event and an event of another type.
const LocalEventGuestBirdProperties* RunningGuestBird()
{
    const LocalEventService* local = LocalEventService::Find();
    return dynamic_cast<const LocalEventGuestBirdProperties*>(local != nullptr ? local->GetEvent("Local_Guest_Bird")
                                                                               : nullptr);
}

// The bird of the running local event at _placeholder (hidden), cheering when _won, sulking otherwise.
void SetUpBird(GuestBirdProgress::BirdAnimations& _bird, Widget* _placeholder, bool _won)
{
    const LocalEventGuestBirdProperties* event = RunningGuestBird();
    // Hidden before the event is checked, so the placeholder doesn't show even when no bird can
    // take its place.
    if (_placeholder != nullptr)
        _placeholder->SetVisible(false);
    if (_placeholder == nullptr || event == nullptr) {
        Engine::LogError("guest-bird summary: no placeholder or no running guest-bird event; no bird is shown");
        return;
    }
    _bird.SetUp(*_placeholder, _won ? event->GetWinAnimationId() : event->GetLoseAnimationId(),
                event->GetIdleAnimationId(), event->GetSummaryScale());
}

void ShowTheMap()
{
    if (auto* map = Hud::GetInstance().ShowScreen<MapScreen>())
        map->SetMap(GuestBirdWinScreen::kMapAction);
}

} // namespace

void GuestBirdWinScreen::ShowResult()
{
    BaseWinScreen::ShowResult();
    // The layout holds the plain and the hard level's headers: only the level's own stays.
    const char* otherHeader = m_result.hardLevel ? "normal_level" : "hard_level";
    if (GetLayout()->FindWidget(otherHeader) != nullptr)
        GetLayout()->RemoveWidget(otherHeader);
    auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget(kPanelName));
    if (main == nullptr)
        return;
    const LocalGuestBirdEventSaveData* record = LocalGuestBirdManager::Record();
    // Without a save record both counts fall back to 0, and the stars and markers are still set
    // up.
    GuestBirdProgress::SetUpProgressStars(*main, record != nullptr ? record->primary_collected : 0);
    GuestBirdProgress::SetUpRewardMarkers(*main, record != nullptr ? record->award_reached : 0, m_rewardMarkers);
    // Skipped once the bird has its idle animation, so showing the result again doesn't set up the
    // bird a second time.
    if (m_bird.GetIdle() == nullptr)
        SetUpBird(m_bird, main->FindWidget("Guest_Bird", true), true);
    if (Widget* button = main->FindWidget(kContinueButton, true))
        Hud::AttachSquashPulse(button, kContinuePulseMs);
}

void GuestBirdWinScreen::UpdateContent(uint32_t _frameTime)
{
    m_elapsedMs += _frameTime;
    // Takes the running total, not this frame's time, so the total has to be advanced first.
    GuestBirdProgress::BobRewardMarkers(m_rewardMarkers, m_elapsedMs);
    m_bird.Update();
}

void GuestBirdWinScreen::OnContinue()
{
    ShowTheMap();
}

void GuestBirdWinScreen::OnLayoutUnloaded()
{
    // Bird and markers were set up on widgets of this layout, so they are let go before the base
    // class unloads it.
    m_bird.Clear();
    m_rewardMarkers.clear();
    BaseWinScreen::OnLayoutUnloaded();
}

void GuestBirdLoseScreen::SetUpLosePanel()
{
    Scene* root = GetLayout();
    auto* content = dynamic_cast<Dialog*>(root->FindWidget("content"));
    if (content == nullptr) {
        Engine::LogError("GuestBirdLoseScreen: the layout has no dialog \"content\"");
        return;
    }
    m_tryAgain = dynamic_cast<Button*>(content->FindWidget("button_start_over"));
    SetUpBird(m_bird, content->FindWidget("image_guest"), false);
    auto* cloud = dynamic_cast<Dialog*>(root->FindWidget("cloud"));
    Widget* placeholder = cloud != nullptr ? cloud->FindWidget("anim_cloud") : nullptr;
    // The cloud is optional: by now the bird is set up, so the panel works without it. The parent
    // is needed as the place to hang the animation.
    if (placeholder == nullptr || placeholder->GetParent() == nullptr)
        return;
    placeholder->SetVisible(false);
    Engine::FlashAnimationData* data = GetLoadedTimeline(kCloudAnimation);
    if (data == nullptr) {
        Engine::LogError("GuestBirdLoseScreen: the cloud animation is not loaded");
        return;
    }
    auto* node = new Engine::FlashPlayerNode(data, Engine::kFlashLoop, nullptr, true);
    // The node becomes a sibling of the placeholder, so the placeholder's local position fits it
    // without conversion. Only the scene keeps the node; this class holds no pointer to it.
    node->SetPosition(placeholder->GetTransform()->GetPosition());
    placeholder->GetParent()->AddChild(node);
}

void GuestBirdLoseScreen::UpdateLosePanel(uint32_t /*_frameTime*/)
{
    m_bird.Update();
}

void GuestBirdLoseScreen::OnClose()
{
    ShowTheMap();
}

} // namespace Kelvane::Fizzgrove
