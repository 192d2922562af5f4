/*
 * Fills the popup's button and celebration members when the layout loads and clears both when it
 * unloads, so the methods running around that time test them for null. A click on OK and the back
 * action both end in OnOkPressed, which looks at the leaderboard's pending requests at that very
 * moment to choose where to go.
 */
#include "source/screens/InfiniteLevel/InfiniteLevelCompleteScreen.h"

#include "engine/Application/Application.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/screens/InfiniteLevel/EndOfTourCelebration.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewScreen.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InfiniteLevelCompleteScreen);

namespace {

// Whether the ended week's reward claim still waits for the service's answer.
bool ClaimPending()
{
    Engine::Application* application = Engine::Application::s_current;
    auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
    // With no application or no manager the answer is false, so OK then leads to the review.
    return endless != nullptr && endless->GetLeaderboard().HasPendingRequests();
}

} // namespace

InfiniteLevelCompleteScreen::InfiniteLevelCompleteScreen() : GUIScreen(kLayoutName, ScreenId::kModeInfo, 0) {}

// Defaulted here because the header only declares EndOfTourCelebration, and the unique_ptr needs
// the full type to delete it.
InfiniteLevelCompleteScreen::~InfiniteLevelCompleteScreen() = default;

void InfiniteLevelCompleteScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    m_okButton = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_okay"));
    if (m_okButton != nullptr) {
        // Disconnecting first keeps a repeated load from leaving the handler connected twice,
        // which would run OnOkPressed twice for one click.
        m_okButton->m_clickSignal.Disconnect({this, &InfiniteLevelCompleteScreen::OnOkClicked});
        m_okButton->m_clickSignal.Connect({this, &InfiniteLevelCompleteScreen::OnOkClicked});
        Hud::AttachSquashPulse(m_okButton, kOkPulsePauseMs);
    }
    m_celebration = std::make_unique<EndOfTourCelebration>(FindPanelWidget(*this, "infinite_level", "image_meta_end"),
                                                           root != nullptr ? root->FindWidget("fireworks_layer") : nullptr);
}

void InfiniteLevelCompleteScreen::OnLayoutUnloaded()
{
    // The celebration was built on widgets of this layout, so it goes when the layout does.
    m_celebration.reset();
    m_okButton = nullptr;
}

void InfiniteLevelCompleteScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_celebration)
        m_celebration->Update(_frameTime);
}

void InfiniteLevelCompleteScreen::GainFocus()
{
    GUIScreen::GainFocus();
    if (m_okButton != nullptr)
        m_okButton->SetTouchEnabled(true);
}

void InfiniteLevelCompleteScreen::OnOkPressed()
{
    if (ClaimPending())
        Hud::GetInstance().PopScreen();
    else
        Hud::GetInstance().ShowPopup<InfiniteLevelReviewScreen>();
}

bool InfiniteLevelCompleteScreen::HandleBack()
{
    // Returns true whichever way OnOkPressed went.
    OnOkPressed();
    return true;
}

} // namespace Kelvane::Fizzgrove
