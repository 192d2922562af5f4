/*
 * Adapts the shared event hub and event ended screens to the tower. The models run the base
 * Initialise first, then look up the tower's own widgets and hide those that belong to the other
 * mode; the views later work on the widgets found. Missing widgets are left out without an error.
 */
#include "source/screens/ChallengeTower/ChallengeTowerHubPanel.h"

#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

namespace {

// Takes null, so callers can pass the result of a lookup directly.
void HideTowerPiece(Engine::Node* _node)
{
    if (_node != nullptr)
        _node->SetVisible(false);
}

bool IsTowerActive(const EventProperties& _event)
{
    return _event.GetStateIndex() == EventProperties::kStateActive;
}

} // namespace

void EventHubChallengeTowerScreenModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    EventHubScreenModel::Initialise(_root, _event);
    HideTowerPiece(m_okayButton);
    m_letsGoButton = FindAs<Button>(m_panel, "button_lets_go");
    m_towerImage = FindAs<Image>(m_panel, "image_challenge_tower");
    if (EventChallengeTowerProperties::IsHardMode()) {
        HideTowerPiece(FindIn(m_panel, "text_description1"));
        HideTowerPiece(FindIn(m_panel, "text_description2"));
        // The normal header is searched from the root, unlike the two descriptions, which are
        // looked up in the panel.
        if (m_root != nullptr)
            HideTowerPiece(m_root->FindDescendant("header"));
        return;
    }
    for (const char* name : {"text_description1_hard", "text_description2_hard", "header_hard"})
        HideTowerPiece(FindIn(m_panel, name));
}

void EventHubChallengeTowerScreenModel::FindDescriptionTexts()
{
    // Both entries are added even when a lookup finds nothing, so the list keeps its order and may
    // hold null.
    for (const char* name : {"text_description1", "text_description2"})
        m_descriptionTexts.push_back(FindAs<TextLabel>(m_panel, name));
}

void EventHubChallengeTowerScreenView::UpdateLayout()
{
    EventHubScreenView::UpdateLayout();
    auto* model = dynamic_cast<EventHubChallengeTowerScreenModel*>(m_model);
    if (model == nullptr || model->m_letsGoButton == nullptr)
        return;
    // Shown again too: the layout is updated as the event moves on.
    const bool active = IsTowerActive(*m_model->m_event);
    if (Widget* okay = model->m_letsGoButton->FindWidget("Okay_Challenge_Tower", true))
        okay->SetVisible(!active);
    // The string is a lookup key and must match the layout's spelling letter for letter. Just one
    // of the two captions is visible at a time.
    if (Widget* letsGo = model->m_letsGoButton->FindWidget("LetsGo_Chllenge_Tower", true))
        letsGo->SetVisible(active);
}

void EventCompleteScreenChallengeTowerModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    EventCompleteScreenModel::Initialise(_root, _event);
    // Needs the kind widget, so it follows the base call; if that is no dialog, m_banner stays
    // null.
    if (auto* kind = dynamic_cast<Dialog*>(m_kindWidget))
        m_banner = dynamic_cast<Image*>(kind->FindWidget("image_banner", true));
}

void EventCompleteScreenChallengeTowerView::ShowEventImage()
{
    // Hidden even when there is no banner to take its place.
    HideTowerPiece(m_model->m_eventImage);
    auto* model = dynamic_cast<EventCompleteScreenChallengeTowerModel*>(m_model);
    if (model != nullptr && model->m_banner != nullptr)
        model->m_banner->SetTexture(m_model->m_event->GetSecondIconId(), false);
}

} // namespace Kelvane::Fizzgrove
