#include "source/screens/EventHub/EventHubKinds.h"

#include "engine/Localization/Localization.h"
#include "source/Questbook/GameSettings.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/tutorials/Tutorials.h"

#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kAllPigsCaught = 3;
constexpr const char* kPigNameLabels[] = {"text_pig_name1", "text_pig_name2", "text_pig_name3"};

// "text_pig_name" followed by the pig's number from 1.
std::string PigNameLabel(size_t _pig)
{
    return _pig <= std::size(kPigNameLabels) ? kPigNameLabels[_pig - 1] : "text_pig_name" + std::to_string(_pig);
}

EventSaveDataService* SaveData()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? &progress.GetPlayer()->GetEventSaveDataService() : nullptr;
}

void SetText(TextLabel* _label, const Engine::String& _text)
{
    if (_label != nullptr)
        _label->SetText(_text, true);
}

TextLabel* Description(const EventHubScreenModel* _model, size_t _index)
{
    return _index < _model->m_descriptionTexts.size() ? _model->m_descriptionTexts[_index] : nullptr;
}

} // namespace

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
    EventHubScreenModel::Initialise(_root, _event);
    m_collectibleImage = FindAs<Image>(m_panel, "image_collectible");
    if (auto* collection = dynamic_cast<EventCollectionProperties*>(m_event.Get()))
        ShowTexture(m_collectibleImage, collection->GetCollectibleImageId());
    m_progressText = FindAs<TextLabel>(m_panel, "progress_text");
}

void EventHubScreenCollectEggsView::RefreshRewardTexts()
{
    auto* model = static_cast<EventHubScreenCollectEggsModel*>(m_model);
    const EventSaveDataService* saves = SaveData();
    const auto* collection = dynamic_cast<EventCollectionProperties*>(model->m_event.Get());
    const ICollectionRewardTier* final = collection != nullptr ? collection->GetFinalRewardTier() : nullptr;
    const uint32_t collected = saves != nullptr ? saves->GetCollectionProgress() : 0;
    const uint32_t target = final != nullptr ? final->GetRequirement() : 0;
    SetText(model->m_progressText, Engine::String::FromInt(int32_t(collected)) + "/"
                                       + Engine::String::FromInt(int32_t(target)));
    EventHubScreenView::RefreshRewardTexts();
}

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
    if (const auto* pigs = dynamic_cast<EventWantedPigsProperties*>(m_event.Get()))
        for (size_t pig = 1; pig <= pigs->pigs.size(); ++pig)
            m_pigNames.push_back(FindAs<TextLabel>(m_panel, PigNameLabel(pig).c_str()));
    m_gangNameText = FindAs<TextLabel>(m_panel, "text_gang_name");
    m_locationText = FindAs<TextLabel>(m_panel, "text_location");
    m_levelText = FindAs<TextLabel>(m_panel, "text_level");
}

void EventHubScreenWantedPigsView::UpdateLayout()
{
    EventHubScreenView::UpdateLayout();
    auto* model = static_cast<EventHubScreenWantedPigsModel*>(m_model);
    if (model->m_eventImage != nullptr)
        model->m_eventImage->SetVisible(false);
    const auto* pigs = dynamic_cast<EventWantedPigsProperties*>(model->m_event.Get());
    if (pigs == nullptr)
        return;
    for (size_t pig = 0; pig < model->m_pigNames.size(); ++pig)
        SetText(model->m_pigNames[pig], Engine::Localization::GetText(pigs->pigs[pig]));
    SetText(model->m_gangNameText, Engine::Localization::GetText(pigs->GetGangName()));
}

void EventHubScreenWantedPigsView::RefreshRewardTexts()
{
    auto* model = static_cast<EventHubScreenWantedPigsModel*>(m_model);
    auto* pigs = dynamic_cast<EventWantedPigsProperties*>(model->m_event.Get());
    const EventSaveDataService* saves = SaveData();
    const size_t caught = saves != nullptr ? saves->GetWantedPigsPopped().size() : 0;
    if (pigs != nullptr && caught >= kAllPigsCaught) {
        SetText(model->m_locationText, Engine::Localization::GetText("You caught all of %s", pigs->GetGangName()));
        SetText(model->m_levelText,
                Engine::Localization::GetText(pigs->GetEventTheme() == "pirates" ? "Yarr!" : "Yee-Haw!"));
    } else if (pigs != nullptr && pigs->GetStateIndex() == EventProperties::kStateActive) {
        SetText(model->m_locationText, Engine::Localization::GetText("%s is hiding in:", pigs->GetCurrentPigName()));
        SetText(model->m_levelText, Engine::Localization::GetText(
                                        "Level %s", Engine::String::FromInt(pigs->SelectWantedPigLevel(true))));
    } else {
        SetText(model->m_locationText, Engine::Localization::GetText("Capture the Wanted Pigs!"));
        SetText(model->m_levelText, Engine::Localization::GetText("Reward"));
    }
    EventHubScreenView::RefreshRewardTexts();
}

void EventHubInfoButtonModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    EventHubScreenModel::Initialise(_root, _event);
    m_infoButton = FindAs<Button>(m_panel, "Button_Info_EventHub");
}

EventHubInfoButtonController::~EventHubInfoButtonController()
{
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
    if (m_model == nullptr)
        return;
    if (Button* info = static_cast<EventHubInfoButtonModel*>(m_model)->GetInfoButton())
        info->m_clickSignal.Disconnect({this, &EventHubInfoButtonController::OnInfo});
}

void EventHubInfoButtonController::OnInfo(const Engine::String&)
{
    ShowTutorial(m_tutorial);
}

void EventHubScreenGuestBirdView::RefreshRewardTexts()
{
    SetText(Description(m_model, 1), m_model->m_event->GetEventName());
    EventHubScreenView::RefreshRewardTexts();
}

void EventHubScreenBonusBubblesView::RefreshRewardTexts()
{
    const auto* bubbles = dynamic_cast<EventBonusBubblesProperties*>(m_model->m_event.Get());
    const int32_t bonus = bubbles != nullptr ? bubbles->GetBonusBubbles() : 0;
    const int32_t normal = GameSettings::GetContinueBubbleCount(0, 0);
    SetText(Description(m_model, 1), Engine::Localization::GetText("Play on with %s extra bubbles",
                                                                    "+" + Engine::String::FromInt(normal + bonus)));
    SetText(Description(m_model, 2),
            Engine::Localization::GetText("instead of %s in a level", "+" + Engine::String::FromInt(normal)));
    EventHubScreenView::RefreshRewardTexts();
}

} // namespace Kelvane::Fizzgrove
