/*
 * Supplies the parts of the event-ended popup: the model finds the widgets and keeps the event,
 * the view fills them, and the controller ties the buttons to closing. The model must be
 * initialised first, then the view, then the controller, as each works on what the model found.
 * The level blast and wanted pigs models add lookups inside their kind's widget, and their views
 * replace the step that shows the event image. Lookups give null for anything absent, and most
 * steps simply pass over it.
 */
#include "source/screens/EventEnded/EventCompleteScreenMVC.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventReward/EventRewardScreenMVC.h"
#include "source/screens/Map/MapScreen.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kEndedOkayPulseDelayMs = 1000;

// Every kind's widget: the view hides them all before showing its own.
constexpr const char* kEndedKindWidgets[] = {
    "furywing",      "boost_adverts",  "bonus_bubbles",   "collect_eggs",   "collect_eggs_summer", "collect_the_candy",
    "collect_eggs_LNY", "collect_eggs_st_patricks", "guest_bird", "level_blast", "super_fireball", "super_rainbow",
    "unlimited_lives", "wanted_pigs", "wanted_pigs_pirates", "challenge_tower", "win_streak"};

// A null parent gives null, as does a name that is absent or belongs to a node that is no widget.
// Lookups can therefore be chained without tests in between.
Widget* EndedFind(Widget* _in, const char* _name)
{
    return _in != nullptr ? dynamic_cast<Widget*>(_in->FindDescendant(_name)) : nullptr;
}

// A widget of a type other than T gives null, just like a missing one.
template <class T>
T* EndedFindAs(Widget* _in, const char* _name)
{
    return dynamic_cast<T*>(EndedFind(_in, _name));
}

void EndedSetText(TextLabel* _label, const Engine::String& _text)
{
    if (_label != nullptr)
        _label->SetText(_text, true);
}

void EndedHide(Widget* _widget)
{
    if (_widget != nullptr)
        _widget->SetVisible(false);
}

} // namespace

EventCompleteScreenModel::~EventCompleteScreenModel() = default;

void EventCompleteScreenModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    m_root = _root;
    m_event = _event;
    m_main = EndedFind(m_root, "main");
    // Needs the root and the event set above. Derived models rely on its result, as they search
    // inside the kind widget.
    FindKindWidget();
    // The buttons and the event image are sought under "main", whereas the kind widget is sought
    // from the root. Without "main" all three are null and the controller connects nothing.
    m_buttonOkay = EndedFindAs<Button>(m_main, "button_okay");
    m_buttonBack = EndedFindAs<Button>(m_main, "button_back");
    m_eventImage = EndedFindAs<Image>(m_main, "image_event_image");
}

void EventCompleteScreenModel::FindKindWidget()
{
    const char* name = m_kindKey.CStr();
    // The theme wins over the kind: a halloween event of kind "collect_eggs" uses
    // "collect_the_candy". Any theme but these two keeps the kind's own name. The event must not
    // be null here.
    if (m_event->GetEventTheme() == "halloween")
        name = "collect_the_candy";
    else if (m_event->GetEventTheme() == "summer")
        name = "collect_eggs_summer";
    m_kindWidget = EndedFind(m_root, name);
    // A missing widget is only logged; the popup still opens with its buttons, but with no kind
    // widget to show.
    if (m_kindWidget == nullptr)
        Engine::LogError((std::string("EventCompleteScreen: no kind widget \"") + name + "\" in the layout").c_str());
}

void EventCompleteScreenView::Initialise(EventCompleteScreenModel* _model)
{
    m_model = _model;
    // Hiding comes before showing because the list also holds the event's own widget; the other
    // way round it would be hidden again. A name the layout lacks is passed over. A new kind's
    // widget has to be added to the list, or it would keep the layout's visibility under other
    // kinds.
    for (const char* name : kEndedKindWidgets)
        EndedHide(EndedFind(m_model->m_root, name));
    if (m_model->m_kindWidget != nullptr)
        m_model->m_kindWidget->SetVisible(true);
    // Both calls are virtual, so a derived view fills its widgets here without overriding
    // Initialise.
    ShowEventImage();
    SetTexts();
}

void EventCompleteScreenView::ShowEventImage()
{
    const uint32_t texture = m_model->m_event->GetSecondIconId();
    if (m_model->m_eventImage == nullptr)
        return;
    // An event without that art shows no picture.
    m_model->m_eventImage->SetVisible(texture != 0);
    if (texture != 0)
        ShowRegion(m_model->m_eventImage, texture, false);
}

// Disconnecting goes through the model to its buttons, so both must still exist when the
// controller is destroyed.
EventCompleteScreenController::~EventCompleteScreenController()
{
    Disconnect();
}

void EventCompleteScreenController::Initialise(EventCompleteScreenModel* _model, EventCompleteScreenView* _view)
{
    m_model = _model;
    m_view = _view;
    // Both buttons share one handler; the name it receives tells them apart in the analytics
    // report.
    for (Button* button : {m_model->m_buttonOkay, m_model->m_buttonBack})
        if (button != nullptr)
            button->m_clickSignal.Connect({this, &EventCompleteScreenController::OnClose});
    if (m_model->m_buttonOkay != nullptr)
        Hud::AttachSquashPulse(m_model->m_buttonOkay, kEndedOkayPulseDelayMs);
}

void EventCompleteScreenController::Disconnect()
{
    // The screen builds a controller for every kind but initialises only one, so the others are
    // destroyed without ever having had a model.
    if (m_model == nullptr)
        return;
    for (Button* button : {m_model->m_buttonOkay, m_model->m_buttonBack})
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &EventCompleteScreenController::OnClose});
}

void EventCompleteScreenController::OnClose(const Engine::String& _buttonName)
{
    // The button's name is reported as the way the screen was closed.
    ClientSideAnalytics::GetInstance().ScreenViewed("screen_mini_event_ended", _buttonName);
    // A marker of the event that ended goes with it.
    if (auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen")))
        map->RefreshWantedPigMarker();
    // A second click before the popup has gone closes nothing more.
    Disconnect();
    Hud::GetInstance().PopScreen(true);
}

void EventCompleteScreenLevelBlastModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    // The base has to run first, since the area image is looked up inside the kind widget it
    // finds.
    EventCompleteScreenModel::Initialise(_root, _event);
    m_areaImage = EndedFindAs<ImageFileIcon>(m_kindWidget, "image_area_bg");
}

void EventCompleteScreenLevelBlastView::ShowEventImage()
{
    EndedHide(m_model->m_eventImage);
    // The cast is unchecked: this view must be paired with the level blast model, as the screen's
    // kind table does.
    auto* model = static_cast<EventCompleteScreenLevelBlastModel*>(m_model);
    // Properties of another type give null here, and the area picture then stays as the layout has
    // it.
    const auto* blast = dynamic_cast<const EventLevelBlastProperties*>(m_model->m_event.Get());
    if (model->m_areaImage != nullptr && blast != nullptr)
        model->m_areaImage->SetFile(blast->GetGateImagePath(), true, 3);
}

void EventCompleteScreenWantedPigsModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    // The base finds the kind widget, and all lookups below search inside it. If it is missing,
    // they all give null.
    EventCompleteScreenModel::Initialise(_root, _event);
    m_textGangName = EndedFindAs<TextLabel>(m_kindWidget, "text_gang_name");
    m_imagePig1 = EndedFindAs<Image>(m_kindWidget, "image_pig1");
    m_imagePig2 = EndedFindAs<Image>(m_kindWidget, "image_pig2");
    m_imagePig3 = EndedFindAs<Image>(m_kindWidget, "image_pig3");
    m_textPigName1 = EndedFindAs<TextLabel>(m_kindWidget, "text_pig_name1");
    m_textPigName2 = EndedFindAs<TextLabel>(m_kindWidget, "text_pig_name2");
    m_textPigName3 = EndedFindAs<TextLabel>(m_kindWidget, "text_pig_name3");
    m_imageBanner = EndedFindAs<Image>(m_kindWidget, "image_banner");
    m_imagePigSkull = EndedFindAs<Image>(m_kindWidget, "image_pig_skull");
}

void EventCompleteScreenWantedPigsView::ShowEventImage()
{
    EndedHide(m_model->m_eventImage);
    // Unchecked as well, so this view needs the wanted pigs model.
    auto* model = static_cast<EventCompleteScreenWantedPigsModel*>(m_model);
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // With no player the list is empty and all three pigs are shown as not caught.
    const std::vector<int32_t> caught =
        player != nullptr ? player->GetEventSaveDataService().GetWantedPigsPopped() : std::vector<int32_t>();
    // An event of another type has no art, which leaves the three pig pictures alone; the banner
    // and the skull do not depend on it.
    const auto* pigs = dynamic_cast<const EventWantedPigsProperties*>(m_model->m_event.Get());
    const WantedPigsAssetData* art = pigs != nullptr ? pigs->GetWantedPigsAssetData() : nullptr;
    Image* images[] = {model->m_imagePig1, model->m_imagePig2, model->m_imagePig3};
    for (int32_t pig = 0; pig < 3; ++pig) {
        // The caught list holds pig indices counted from 0. If it holds 0 and 2, the first and
        // third images take entries 0 and 2 of m_secondImageIds, while the second takes entry 1 of
        // m_portraitImageIds.
        const bool isCaught = std::find(caught.begin(), caught.end(), pig) != caught.end();
        const std::vector<uint32_t>* pictures =
            art != nullptr ? (isCaught ? &art->m_secondImageIds : &art->m_portraitImageIds) : nullptr;
        // A theme with fewer pictures leaves that pig's place as the layout has it.
        if (images[pig] != nullptr && pictures != nullptr && size_t(pig) < pictures->size())
            ShowRegion(images[pig], (*pictures)[size_t(pig)], true);
    }
    ShowRegion(model->m_imageBanner, kBannerTexture, false);
    ShowRegion(model->m_imagePigSkull, kSkullTexture, false);
}

void EventCompleteScreenWantedPigsView::SetTexts()
{
    auto* model = static_cast<EventCompleteScreenWantedPigsModel*>(m_model);
    const auto* pigs = dynamic_cast<const EventWantedPigsProperties*>(m_model->m_event.Get());
    // Without wanted pigs properties the labels keep the layout's texts.
    if (pigs == nullptr)
        return;
    EndedSetText(model->m_textGangName, Engine::Localization::GetText(pigs->GetGangName()));
    // The array lines the labels up with the gang's names by index. With two names, the first two
    // labels get their localized text and the third is set to an empty string, which clears the
    // layout's own text.
    TextLabel* names[] = {model->m_textPigName1, model->m_textPigName2, model->m_textPigName3};
    // A gang of fewer than three names leaves the other places empty.
    for (size_t pig = 0; pig < 3; ++pig)
        EndedSetText(names[pig],
                     pig < pigs->pigs.size() ? Engine::Localization::GetText(pigs->pigs[pig]) : Engine::String());
}

} // namespace Kelvane::Fizzgrove
