/*
 * Fills the hub panels for several event kinds: collecting, level blast, wanted pigs, guest bird,
 * bonus bubbles and those with an info button. A model runs the base Initialise first, which picks
 * the panel, and then looks up its own widgets inside that panel. The views read the player's
 * event save data afresh when they refresh, fall back to zero without a player, and write their
 * own texts before the base class passes the description labels through localization. The
 * controllers add a button or a progress bar to the base's handling, and the play handler leads
 * from the hub into the level or the lives shop.
 */
#include "source/screens/EventHub/EventHubKinds.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/GameScreen.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/Questbook/GameSettings.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TimerWidget.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/screens/Map/MapScreen.h"
#include "source/tutorials/Tutorials.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Compared with the number of entries in the player's popped list, not with the size of the
// event's gang.
constexpr uint32_t kAllPigsCaught = 3;
constexpr uint32_t kPigSkullTexture = 0xFD1C6220;
// The key under which the save data is asked for the level blast's collected reward tiers.
constexpr const char* kLevelBlastType = "Level_Blast";
// The gate picture is a WebP file drawn at this placeholder scale.
constexpr int32_t kGateScaleIndex = 3;
// Area packs wanted now go ahead of the background downloads.
constexpr int32_t kUrgentPackPriority = 4;
constexpr const char* kLivesShop = "PurchaseLivesScreen";
constexpr int32_t kSetAsideQueueMode = 1;

// Null while no player exists, as the player may only be dereferenced after HasPlayer. Callers
// test the result and show zero progress instead.
EventSaveDataService* SaveData()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? &progress.GetPlayer()->GetEventSaveDataService() : nullptr;
}

// Accepts a null label, because widget lookups answer null for a missing widget, so callers can
// pass their model's labels unchecked.
void SetText(TextLabel* _label, const Engine::String& _text)
{
    if (_label != nullptr)
        _label->SetText(_text, true);
}

// The index counts from zero, so index 1 is the label "text_description2". An index past the list
// gives null, as does a label the panel lacks, and SetText ignores both.
TextLabel* Description(const EventHubScreenModel* _model, size_t _index)
{
    return _index < _model->m_descriptionTexts.size() ? _model->m_descriptionTexts[_index] : nullptr;
}

// The panel's widgets as the event screens' widgets see them.
EventContext PanelContext(const EventHubScreenModel& _model)
{
    // Needs m_root and m_panel already set, so it is called after the base Initialise. The casts
    // give null where the type does not fit; for an event that is not a collection the last member
    // is null.
    return EventContext{dynamic_cast<Scene*>(_model.m_root), dynamic_cast<Dialog*>(_model.m_panel),
                        dynamic_cast<const EventCollectionProperties*>(_model.m_event.Get())};
}

LevelBlastProgressBarWidget::StarScores ReadStarScores(const EventLevelBlastProperties& _blast)
{
    const MapDescriptionLevel* level = _blast.GetBlastLevel();
    MapDescriptionLevelDetails details;
    // The null test must come first, since loading dereferences the level. Both failures end in
    // the same log entry and in zero scores, so the panel still opens.
    if (level == nullptr || !GameScreen::LoadLevelDetails(*level, details)) {
        Engine::LogError(("EventHubScreen: the blast level " + std::to_string(_blast.GetBlastLevelNumber())
                          + " does not load; its star scores show as 0")
                             .c_str());
        return {};
    }
    return {uint32_t(details.bronzeScore), uint32_t(details.silverScore), uint32_t(details.goldScore)};
}

// The score of the next star to reach: bronze with no tier collected, silver after one,
// gold after two or more.
uint32_t TargetScore(const LevelBlastProgressBarWidget::StarScores& _scores, size_t _tiers)
{
    return _tiers == 0 ? _scores.one : _tiers == 1 ? _scores.two : _scores.three;
}

// Does nothing when the service is absent, the area has no pack or the pack is installed. It
// reports no result, so the caller carries on whatever happened.
void RequestAreaPack(const MapDescriptionLevel& _level)
{
    auto* packs = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<MapDLCManager>();
    AreaDLCAssetInfo* pack = packs != nullptr ? packs->FindByArea(int32_t(_level.GetAreaId())) : nullptr;
    // A pack can only have been found through the service, so a non-null pack also proves that
    // packs is not null.
    if (pack != nullptr && !packs->IsPackInstalled(*pack))
        packs->QueuePack(*pack, kUrgentPackPriority);
}

} // namespace

EventHubScreenCollectEggsModel::EventHubScreenCollectEggsModel()
    : EventHubScreenModel("collect_the_eggs"), m_progressBar(std::make_unique<ProgressBarWidget>())
{
}

EventHubScreenCollectEggsModel::~EventHubScreenCollectEggsModel() = default;

// Runs from inside the base Initialise, once m_event is set, which is why the theme can be read
// here. A theme other than the two named uses the panel name given to the constructor.
void EventHubScreenCollectEggsModel::FindEventPanel()
{
    const Engine::String& theme = m_event->GetEventTheme();
    if (theme == "halloween")
        m_panel = FindIn(m_root, "collect_the_candy");
    else if (theme == "summer")
        m_panel = FindIn(m_root, "collect_the_eggs_Summer");
    else
        EventHubScreenModel::FindEventPanel();
}

void EventHubScreenCollectEggsModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    // Has to run first: it sets m_event and m_panel, which the lookups and the progress bar below
    // depend on.
    EventHubScreenModel::Initialise(_root, _event);
    m_collectibleImage = FindAs<Image>(m_panel, "image_collectible");
    if (auto* collection = dynamic_cast<EventCollectionProperties*>(m_event.Get()))
        ShowTexture(m_collectibleImage, collection->GetCollectibleImageId());
    m_progressText = FindAs<TextLabel>(m_panel, "progress_text");
    m_progressBar->Setup(PanelContext(*this));
}

void EventHubScreenCollectEggsView::RefreshRewardTexts()
{
    // The cast is unchecked, so this view must be paired with the collection model. The same holds
    // for the other views and controllers here that cast m_model.
    auto* model = static_cast<EventHubScreenCollectEggsModel*>(m_model);
    const EventSaveDataService* saves = SaveData();
    const auto* collection = dynamic_cast<EventCollectionProperties*>(model->m_event.Get());
    const ICollectionRewardTier* final = collection != nullptr ? collection->GetFinalRewardTier() : nullptr;
    const uint32_t collected = saves != nullptr ? saves->GetCollectionProgress() : 0;
    const uint32_t target = final != nullptr ? final->GetRequirement() : 0;
    // With 12 collected and a final tier that requires 50 this reads "12/50". Without a final tier
    // the target is 0, giving "12/0".
    SetText(model->m_progressText, Engine::String::FromInt(int32_t(collected)) + "/"
                                       + Engine::String::FromInt(int32_t(target)));
    EventHubScreenView::RefreshRewardTexts();
}

// The base call advances the timer; the progress bar belongs to this kind's model and has to be
// advanced separately.
void EventHubScreenCollectEggsController::OnUpdate(uint32_t _elapsedMs)
{
    EventHubScreenController::OnUpdate(_elapsedMs);
    static_cast<EventHubScreenCollectEggsModel*>(m_model)->m_progressBar->Update(_elapsedMs);
}

EventHubScreenLevelBlastModel::EventHubScreenLevelBlastModel()
    : EventHubScreenModel("level_blast"), m_progressBar(std::make_unique<LevelBlastProgressBarWidget>())
{
}

EventHubScreenLevelBlastModel::~EventHubScreenLevelBlastModel() = default;

void EventHubScreenLevelBlastModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    EventHubScreenModel::Initialise(_root, _event);
    m_titleText = FindAs<TextLabel>(m_panel, "text_event_title");
    m_areaImage = FindAs<ImageFileIcon>(m_panel, "image_area_bg");
    m_playButton = FindAs<Button>(m_panel, "button_play_button");
    m_targetScoreText = FindAs<TextLabel>(m_panel, "text_target_score");
    // For an event of another type the cast gives null and the scores keep their initial value.
    if (const auto* blast = dynamic_cast<EventLevelBlastProperties*>(m_event.Get()))
        m_starScores = ReadStarScores(*blast);
    // The scores go in before Setup, so the bar already has them when it is set up.
    m_progressBar->SetStarScores(m_starScores);
    m_progressBar->Setup(PanelContext(*this));
}

void EventHubScreenLevelBlastView::UpdateLayout()
{
    // The base layout makes the event image visible when the event has a picture, so hiding it
    // below only lasts if it comes afterwards.
    EventHubScreenView::UpdateLayout();
    auto* model = static_cast<EventHubScreenLevelBlastModel*>(m_model);
    const auto* blast = dynamic_cast<EventLevelBlastProperties*>(model->m_event.Get());
    if (model->m_areaImage != nullptr && blast != nullptr)
        model->m_areaImage->SetFile(blast->GetGateImagePath(), true, kGateScaleIndex);
    if (model->m_eventImage != nullptr)
        model->m_eventImage->SetVisible(false);
    // Play while the event runs, okay before it.
    const bool active = model->m_event->GetStateIndex() == EventProperties::kStateActive;
    // Buttons are only hidden here, never shown, so the one that remains keeps the visibility the
    // layout gave it.
    if (active && model->m_okayButton != nullptr)
        model->m_okayButton->SetVisible(false);
    if (!active && model->m_playButton != nullptr)
        model->m_playButton->SetVisible(false);
}

void EventHubScreenLevelBlastView::RefreshRewardTexts()
{
    auto* model = static_cast<EventHubScreenLevelBlastModel*>(m_model);
    const auto* blast = dynamic_cast<EventLevelBlastProperties*>(model->m_event.Get());
    const EventSaveDataService* saves = SaveData();
    const uint32_t best = saves != nullptr ? saves->GetLevelBlastBestScore() : 0;
    // Only the number of collected tiers matters: it selects which star score TargetScore returns.
    const size_t tiers = saves != nullptr ? saves->GetRewardTiersCollected(kLevelBlastType).size() : 0;
    const int32_t level = blast != nullptr ? int32_t(blast->GetBlastLevelNumber()) : 0;
    SetText(Description(model, 1), Engine::Localization::GetText("for huge rewards!", Engine::String::FromInt(level)));
    // For example, with star scores 1000, 2000 and 3000, one tier collected and a best score of
    // 1200, the label reads "1200/2000".
    SetText(model->m_targetScoreText,
            (std::to_string(best) + "/" + std::to_string(TargetScore(model->m_starScores, tiers))).c_str());
    SetText(model->m_titleText, Engine::Localization::GetText(model->m_event->GetEventName()));
    EventHubScreenView::RefreshRewardTexts();
}

EventHubScreenLevelBlastController::~EventHubScreenLevelBlastController()
{
    // During destruction this call resolves to this class's version, so the play button is
    // disconnected here; the base destructor can only reach its own buttons. The model is read
    // through m_model and must therefore still exist.
    RemoveListeners();
}

void EventHubScreenLevelBlastController::OnUpdate(uint32_t _elapsedMs)
{
    EventHubScreenController::OnUpdate(_elapsedMs);
    static_cast<EventHubScreenLevelBlastModel*>(m_model)->m_progressBar->Update(_elapsedMs);
}

void EventHubScreenLevelBlastController::AddListeners()
{
    // The base connects okay and back; the play button may be missing from the panel and is then
    // skipped.
    EventHubScreenController::AddListeners();
    if (Button* play = static_cast<EventHubScreenLevelBlastModel*>(m_model)->m_playButton)
        play->m_clickSignal.Connect({this, &EventHubScreenLevelBlastController::OnPlayPressed});
}

void EventHubScreenLevelBlastController::RemoveListeners()
{
    EventHubScreenController::RemoveListeners();
    // The base version returns early for a null model, but that only leaves the base function, so
    // the test is needed again before the model is used.
    if (m_model == nullptr)
        return;
    if (Button* play = static_cast<EventHubScreenLevelBlastModel*>(m_model)->m_playButton)
        play->m_clickSignal.Disconnect({this, &EventHubScreenLevelBlastController::OnPlayPressed});
}

void EventHubScreenLevelBlastController::OnPlayPressed(const Engine::String&)
{
    const auto* blast = dynamic_cast<EventLevelBlastProperties*>(m_model->m_event.Get());
    ProgressLogic& progress = ProgressLogic::GetInstance();
    // Looked up (and prepared) through the event, then taken from the world data as the
    // level the game plays.
    if (blast != nullptr && blast->GetBlastLevel() != nullptr && progress.HasPlayer()) {
        // The object may have existed in the world data already, so its state is not assumed to be
        // fresh. It is dereferenced straight away.
        MapDescriptionLevel* level =
            progress.GetWorldDataModel().GetOrCreateLevel(kLevelBlastMapId, blast->GetBlastLevelNumber());
        // Comes before the lives test, so the pack is requested even when the player is sent to
        // the shop.
        RequestAreaPack(*level);
        if (progress.GetPlayer()->HasLivesToPlay()) {
            // Cleared explicitly because the level object can be one the world data already held,
            // with the flag set.
            level->SetGuestBirdChallenge(false);
            Hud::GetInstance().StartLevel(level);
        } else {
            // The hub waits behind the shop and comes back when it closes.
            Hud::GetInstance().ShowScreenByClassName(kLivesShop, kSetAsideQueueMode);
        }
    }
    // Runs on every press, even if no level was started. The node is tested because the timer may
    // have none.
    if (Engine::Node* timer = m_model->m_timer->GetNode())
        timer->SetPositionY(kPlayedTimerY);
}

// Called by the base Initialise after m_event is set. Themes other than "pirates" use the
// constructor's "wanted_pigs" panel.
void EventHubScreenWantedPigsModel::FindEventPanel()
{
    if (m_event->GetEventTheme() == "pirates")
        m_panel = FindIn(m_root, "wanted_pigs_pirates");
    else
        EventHubScreenModel::FindEventPanel();
}

void EventHubScreenWantedPigsModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    EventHubScreenModel::Initialise(_root, _event);
    // Makes one entry per pig in the event's list, even when a widget is missing, so that entry 0
    // is always "image_pig1" and positions match the list. Entries are appended, so a second
    // Initialise on the same model would add them again.
    if (const auto* pigs = dynamic_cast<EventWantedPigsProperties*>(m_event.Get()))
        for (size_t pig = 1; pig <= pigs->pigs.size(); ++pig)
            m_pigViews.push_back({FindAs<Image>(m_panel, ("image_pig" + std::to_string(pig)).c_str()),
                                  FindAs<TextLabel>(m_panel, ("text_pig_name" + std::to_string(pig)).c_str())});
    m_gangNameText = FindAs<TextLabel>(m_panel, "text_gang_name");
    m_skullImage = FindAs<Image>(m_panel, "image_pig_skull0");
    m_bannerImage = FindAs<Image>(m_panel, "image_wanted_banner");
    m_locationText = FindAs<TextLabel>(m_panel, "text_location");
    m_levelText = FindAs<TextLabel>(m_panel, "text_level");
}

void EventHubScreenWantedPigsView::UpdateLayout()
{
    // The base may show the event image, so it has to run before that image is hidden.
    EventHubScreenView::UpdateLayout();
    auto* model = static_cast<EventHubScreenWantedPigsModel*>(m_model);
    if (model->m_eventImage != nullptr)
        model->m_eventImage->SetVisible(false);
    const auto* pigs = dynamic_cast<EventWantedPigsProperties*>(model->m_event.Get());
    // Without the wanted pigs data there are no names or pictures to fill in; the base layout has
    // been applied by now.
    if (pigs == nullptr)
        return;
    const EventSaveDataService* saves = SaveData();
    const std::vector<int32_t> caught = saves != nullptr ? saves->GetWantedPigsPopped() : std::vector<int32_t>{};
    const WantedPigsAssetData* art = pigs->GetWantedPigsAssetData();
    // The views were built from this event's own list, so the index is also valid for pigs->pigs.
    for (size_t pig = 0; pig < model->m_pigViews.size(); ++pig) {
        const WantedPigView& view = model->m_pigViews[pig];
        SetText(view.name, Engine::Localization::GetText(pigs->pigs[pig]));
        // The popped list holds positions counted from zero: with {0, 2} the first and third pigs
        // count as caught.
        const bool isCaught = std::find(caught.begin(), caught.end(), int32_t(pig)) != caught.end();
        const std::vector<uint32_t>* pictures =
            art == nullptr ? nullptr : isCaught ? &art->m_secondImageIds : &art->m_portraitImageIds;
        // The picture list can be shorter than the gang, so its size is checked; a pig without a
        // picture keeps the image it has.
        if (view.image != nullptr && pictures != nullptr && pig < pictures->size())
            view.image->SetTexture((*pictures)[pig], true);
    }
    SetText(model->m_gangNameText, Engine::Localization::GetText(pigs->GetGangName()));
    // The skull is the same for every gang, while the banner comes from the event, whose id 0
    // hides it.
    ShowTexture(model->m_skullImage, kPigSkullTexture);
    ShowTexture(model->m_bannerImage, pigs->GetSecondIconId());
}

void EventHubScreenWantedPigsView::RefreshRewardTexts()
{
    auto* model = static_cast<EventHubScreenWantedPigsModel*>(m_model);
    auto* pigs = dynamic_cast<EventWantedPigsProperties*>(model->m_event.Get());
    const EventSaveDataService* saves = SaveData();
    const size_t caught = saves != nullptr ? saves->GetWantedPigsPopped().size() : 0;
    // Tested before the event's state, so a finished gang gets its closing text whether or not the
    // event is still running.
    if (pigs != nullptr && caught >= kAllPigsCaught) {
        SetText(model->m_locationText, Engine::Localization::GetText("You caught all of %s", pigs->GetGangName()));
        SetText(model->m_levelText,
                Engine::Localization::GetText(pigs->GetEventTheme() == "pirates" ? "Yarr!" : "Yee-Haw!"));
    } else if (pigs != nullptr && pigs->GetStateIndex() == EventProperties::kStateActive) {
        SetText(model->m_locationText, Engine::Localization::GetText("%s is hiding in:", pigs->GetCurrentPigName()));
        // The level is requested during this refresh, which is why the controller updates the map
        // marker when the hub closes.
        SetText(model->m_levelText, Engine::Localization::GetText(
                                        "Level %s", Engine::String::FromInt(pigs->SelectWantedPigLevel(true))));
    } else {
        SetText(model->m_locationText, Engine::Localization::GetText("Capture the Wanted Pigs!"));
        SetText(model->m_levelText, Engine::Localization::GetText("Reward"));
    }
    // Runs last, as in the other views; it handles the description labels, not the location and
    // level labels set above.
    EventHubScreenView::RefreshRewardTexts();
}

void EventHubInfoButtonModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    EventHubScreenModel::Initialise(_root, _event);
    m_infoButton = FindAs<Button>(m_panel, "Button_Info_EventHub");
}

EventHubInfoButtonController::~EventHubInfoButtonController()
{
    // Needed in this destructor because the base destructor no longer reaches this class's
    // RemoveListeners.
    RemoveListeners();
}

void EventHubInfoButtonController::AddListeners()
{
    EventHubScreenController::AddListeners();
    if (Button* info = static_cast<EventHubInfoButtonModel*>(m_model)->GetInfoButton())
        info->m_clickSignal.Connect({this, &EventHubInfoButtonController::OnInfo});
}

void EventHubInfoButtonController::RemoveListeners()
{
    EventHubScreenController::RemoveListeners();
    // Repeats the base's test, whose early return does not end this function.
    if (m_model == nullptr)
        return;
    if (Button* info = static_cast<EventHubInfoButtonModel*>(m_model)->GetInfoButton())
        info->m_clickSignal.Disconnect({this, &EventHubInfoButtonController::OnInfo});
}

void EventHubInfoButtonController::OnInfo(const Engine::String&)
{
    // The number comes from the constructor: 60 for the super fireball controller and 64 for the
    // super rainbow one. The hub's listeners stay connected.
    ShowTutorial(m_tutorial);
}

void EventHubScreenGuestBirdView::RefreshRewardTexts()
{
    // The event name is written untranslated; the base call below uses the label's text as its
    // lookup key, so it must come second.
    SetText(Description(m_model, 1), m_model->m_event->GetEventName());
    EventHubScreenView::RefreshRewardTexts();
}

void EventHubScreenBonusBubblesView::RefreshRewardTexts()
{
    const auto* bubbles = dynamic_cast<EventBonusBubblesProperties*>(m_model->m_event.Get());
    const int32_t bonus = bubbles != nullptr ? bubbles->GetBonusBubbles() : 0;
    const int32_t normal = GameSettings::GetContinueBubbleCount(0, 0);
    // The first text gives the total and the second the usual count: with 10 normal and 5 bonus
    // bubbles they show "+15" and "+10". For another event type the bonus is 0 and both numbers
    // are equal.
    SetText(Description(m_model, 1), Engine::Localization::GetText("Play on with %s extra bubbles",
                                                                    "+" + Engine::String::FromInt(normal + bonus)));
    SetText(Description(m_model, 2),
            Engine::Localization::GetText("instead of %s in a level", "+" + Engine::String::FromInt(normal)));
    EventHubScreenView::RefreshRewardTexts();
}

void EventHubScreenWantedPigsController::OnButton(const Engine::String& _buttonName)
{
    // Done before the base call, which closes the hub. If no map screen is cached the marker is
    // skipped and the hub still closes.
    if (auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen")))
        map->RefreshWantedPigMarker();
    EventHubScreenController::OnButton(_buttonName);
}

} // namespace Kelvane::Fizzgrove
