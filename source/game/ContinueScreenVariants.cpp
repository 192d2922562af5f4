/*
 * Fits the continue screen to the infinite level and to the guest bird, win streak and wanted pigs
 * events. Each variant overrides some steps of the base screen: choosing the offer, showing the
 * objective, filling extra panels, or per-frame and unload work. The ShowObjective overrides run
 * the base version first and then change the widgets it has dealt with. Widgets are found by name
 * in the layout, and player, event and game are looked up when needed; many of these may be
 * absent, and then a count reads zero or a widget is left alone. Only the guest bird variant here
 * keeps nodes and a clock between frames, and Forget clears them.
 */
#include "source/game/ContinueScreenVariants.h"

#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/base/Score.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/sales/PlayOnOffers.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Null when the game screen is not there or has another type, since dynamic_cast passes a null
// pointer through. Callers have to check the result.
Game* VariantRunningGame()
{
    auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    return screen != nullptr ? screen->GetGame() : nullptr;
}

// Does nothing for a null widget or one that is not a TextLabel, so callers can pass the result of
// a lookup straight in.
void VariantSetText(Widget* _widget, const Engine::String& _text)
{
    if (auto* label = dynamic_cast<TextLabel*>(_widget))
        label->SetText(_text, false);
}

void VariantShow(Widget* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

} // namespace

void InfiniteLevelContinueScreen::ChooseOffer()
{
    SetOffer(PlayOnOffers::GetInstance().GetInfiniteLevelOffer());
}

void InfiniteLevelContinueScreen::ShowObjective()
{
    ContinueGameScreenBase::ShowObjective();
    VariantSetText(Find("options", "text_top"), Engine::Localization::GetText("You Collected"));
    Widget* count = Find("options", "text_objective_count");
    VariantShow(count, true);
    // Without a running game the label reads "x0"; with a progress of 12 it reads "x12".
    const int32_t collected = s_game != nullptr ? s_game->GetObjectiveProgress() : 0;
    VariantSetText(count, ("x" + std::to_string(collected)).c_str());
}

GuestBirdContinueScreen::~GuestBirdContinueScreen()
{
    Forget();
}

// Runs before each setup, on unload and in the destructor, so it has to cope with lists that are
// already empty. The earning stars hang in the layout's tree and must be detached there; clearing
// the list alone would drop our reference and leave them on screen. Stars that have lost their
// parent already are only released.
void GuestBirdContinueScreen::Forget()
{
    for (const auto& star : m_earning)
        if (star->GetParent() != nullptr)
            star->RemoveFromParent();
    m_earning.clear();
    m_bobbing.clear();
    m_bobMs = 0;
}

void GuestBirdContinueScreen::SetUpVariantPanels()
{
    // The objective's count stays, as on the plain offer: a player choosing to pay needs to see
    // how far the goal is.
    VariantShow(Find("options", "text_out_of", false), false);
    // Drops what an earlier showing left behind, before new stars and markers are added to the
    // lists.
    Forget();
    Scene* layout = GetLayout();
    VariantShow(layout->FindWidget("gb_background"), true);
    auto* main = dynamic_cast<Dialog*>(layout->FindWidget("gb_main"));
    // Without the panel there is nothing to fill, and the lists stay empty, so later updates have
    // no markers to move.
    if (main == nullptr)
        return;
    main->SetVisible(true);
    VariantShow(main->FindWidget("button_buy_boost"), false);
    VariantShow(main->FindWidget("button_end_game"), false);
    VariantSetText(main->FindWidget("text_guest_caption"),
                   Engine::Localization::GetText("Win to earn Guest Challenge stars"));

    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const auto* record = player != nullptr ? dynamic_cast<const LocalGuestBirdEventSaveData*>(
                                                 player->GetEventSaveDataService().FindEventSaveData("Local_Guest_Bird"))
                                           : nullptr;
    // The cap is applied while the count is still unsigned. Converting first could turn a very
    // large count into a negative one, which would pass the cap.
    const int32_t stars = record != nullptr ? int32_t(std::min<uint32_t>(record->primary_collected, kStarCount)) : 0;
    GuestBirdProgress::SetUpProgressStars(*main, uint32_t(stars));
    GuestBirdProgress::SetUpRewardMarkers(*main, record != nullptr ? record->award_reached : 0, m_bobbing);

    // The stars winning this level would add, earned one after another.
    const Game* game = VariantRunningGame();
    const int32_t level = game != nullptr && game->GetScore() != nullptr ? game->GetScore()->GetStars() : 0;
    // With 4 stars saved and 3 from this level, i runs over 4, 5 and 6 and picks "progressStar5"
    // to "progressStar7", because widget names count from one. The sum is cut at kStarCount, so a
    // full track adds nothing.
    for (int32_t i = stars; i < std::min(kStarCount, stars + level); ++i) {
        Widget* star = main->FindWidget(("progressStar" + std::to_string(i + 1)).c_str());
        if (star == nullptr || star->GetParent() == nullptr)
            continue;
        // The still star is hidden because the animation takes its place. The animation joins the
        // same parent, so the copied position means the same spot.
        star->SetVisible(false);
        Engine::SharedPtr<Engine::FlashPlayerNode> earning(
            new Engine::FlashPlayerNode(GetLoadedTimeline(kEarnedStarAnimation), Engine::kFlashLoop, nullptr, false));
        earning->SetPosition(star->GetTransform()->GetPosition());
        // The delay grows with the place on the track, not with the count of new stars: if the
        // first new star has index 4, it already waits four delays.
        earning->SetStartDelay(kStarDelaySeconds * float(i));
        earning->Play(Engine::kFlashLoop, 0, 0.0f);
        star->GetParent()->AddChild(earning.Get());
        // Kept so that Forget can take the node out of the tree again.
        m_earning.push_back(earning);
    }
}

void GuestBirdContinueScreen::ChooseOffer()
{
    // Never a video: the challenge's continue is bought with gold.
    PlayOnOffers& offers = PlayOnOffers::GetInstance();
    SetOffer(IsTimeContinue() ? offers.GetTimeOffer(false) : offers.GetBubbleOffer(false));
}

void GuestBirdContinueScreen::ShowObjective()
{
    // The title and the objective as on the plain offer; the guest panel stands above them.
    ContinueGameScreenBase::ShowObjective();
    if (Widget* background = dynamic_cast<Widget*>(GetLayout()->FindDescendant("objective_bg")))
        background->SetVisible(false);
    // The guest bird idles where the objective's picture stands, smaller than on the summaries so
    // it clears the title above and the count below; the layout, loaded afresh for every showing,
    // takes the node with it.
    const LocalEventService* local = LocalEventService::Find();
    // Null if the service is missing, the event is missing or it has another type, so one check
    // below covers all three.
    const auto* event = dynamic_cast<const LocalEventGuestBirdProperties*>(
        local != nullptr ? local->GetEvent("Local_Guest_Bird") : nullptr);
    Widget* image = Find("options", "image_top", false);
    // If the image or the event is missing, no bird is added. The event's own summary scale is
    // multiplied by kBirdScale, so differences in size between birds are kept.
    if (image != nullptr && event != nullptr)
        GuestBirdProgress::AddGuestBirdAnimation(*image, event->GetIdleAnimationId(),
                                                 kBirdScale * event->GetSummaryScale(), Engine::kFlashLoop);
}

// Hands on the total time since the last Forget and not the length of the frame, so m_bobMs must
// be advanced before the call.
void GuestBirdContinueScreen::UpdateVariant(uint32_t _frameTime)
{
    m_bobMs += _frameTime;
    GuestBirdProgress::BobRewardMarkers(m_bobbing, m_bobMs);
}

void GuestBirdContinueScreen::OnVariantUnloaded()
{
    Forget();
}

void WinStreakContinueScreen::SetUpVariantPanels()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // The record is stored under a "Local_" name but must be of the type
    // RemoteWinStreakEventSaveData. With any other type the cast gives null and the streak reads
    // 0.
    const auto* record = player != nullptr ? dynamic_cast<const RemoteWinStreakEventSaveData*>(
                                                 player->GetEventSaveDataService().FindEventSaveData("Local_Win_Streak"))
                                           : nullptr;
    VariantSetText(Find("options", "text_streak_count"),
                   Engine::String::FromInt(record != nullptr ? int32_t(record->primary_collected) : 0));
    const WinStreakManager* streak = WinStreakManager::Find();
    const std::vector<uint32_t> icons = streak != nullptr ? streak->GetRewardTierIconIds() : std::vector<uint32_t>();
    for (int32_t i = 0; i < kTierIcons; ++i) {
        auto* image = dynamic_cast<Image*>(Find("options", ("image_tier" + std::to_string(i + 1)).c_str()));
        if (image == nullptr)
            continue;
        // The size is tested before the element is read, as there may be fewer icons than widgets.
        // With the ids {7, 0}, the first tier shows 7, the second is hidden for its 0 and later
        // ones for lying past the end.
        const bool shown = size_t(i) < icons.size() && icons[size_t(i)] != 0;
        image->SetVisible(shown);
        if (shown)
            image->SetTexture(icons[size_t(i)], false);
    }
}

void ContinueGameScreenWantedPigs::ShowObjective()
{
    ContinueGameScreenBase::ShowObjective();
    const auto* pigs = GetCurrentEventAs<EventWantedPigsProperties>("Wanted_Pigs");
    // Without a current event the name is empty, and the sentence below is still set, just with
    // nothing in place of %s.
    const Engine::String name = pigs != nullptr ? pigs->GetCurrentPigName() : Engine::String();
    VariantSetText(Find("options", "text_top"), Engine::Localization::GetText("%s will escape!", name));
    VariantShow(Find("options", "text_objective_count"), false);
    const uint32_t picture = pigs != nullptr ? pigs->GetCurrentPigImageId() : 0;
    // Id 0 means there is no pig picture, and the image then keeps what the base screen gave it.
    if (auto* image = dynamic_cast<Image*>(Find("options", "image_top")); image != nullptr && picture != 0)
        image->SetTexture(picture, true);
}

} // namespace Kelvane::Fizzgrove
