/*
 * Fills the panel of the base lose summary for the tower and leads both ways out back to the tower
 * map. SetUpLosePanel builds the strip from m_result, so the result must be set by then, and
 * ReleaseLosePanel drops the strip again. OnClose just shows the map, while OnTryAgainPressed also
 * leaves it an action to run.
 */
#include "source/screens/ChallengeTower/ChallengeTowerLoseScreen.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/ChallengeTowerProgressStrip.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ChallengeTowerLoseScreen);

ChallengeTowerLoseScreen::ChallengeTowerLoseScreen() : BaseSummaryScreenLose(kTowerKind) {}

ChallengeTowerLoseScreen::~ChallengeTowerLoseScreen() = default;

void ChallengeTowerLoseScreen::SetUpLosePanel()
{
    Scene* root = GetLayout();
    auto* content = dynamic_cast<Dialog*>(root->FindWidget("content"));
    if (content == nullptr) {
        Engine::LogError("ChallengeTowerLoseScreen: the layout has no dialog \"content\"");
        return;
    }
    const bool hard = EventChallengeTowerProperties::IsHardMode();
    m_progressStrip = std::make_unique<ChallengeTowerProgressStrip>(*content, hard);
    // The layout holds the art of both modes, so the other mode's is hidden: pop_up in hard mode,
    // hard_mode otherwise.
    if (Engine::Node* hidden = root->FindDescendant(hard ? "pop_up" : "hard_mode"))
        hidden->SetVisible(false);
    m_progressStrip->Refresh(false, int32_t(m_result.levelNumber));
    m_tryAgain = dynamic_cast<Button*>(content->FindWidget("button_start_over"));
}

void ChallengeTowerLoseScreen::ReleaseLosePanel()
{
    m_progressStrip.reset();
}

void ChallengeTowerLoseScreen::OnClose()
{
    Hud::GetInstance().ShowScreen<ChallengeTowerMapScreen>();
}

void ChallengeTowerLoseScreen::OnTryAgainPressed()
{
    // Runs before the map is shown, because the map draws its locks and stars from the progress
    // this check may reset.
    ProgressLogic::GetInstance().GetPlayer()->CheckChallengeTowerReset(false);
    if (auto* tower = Hud::GetInstance().ShowScreen<ChallengeTowerMapScreen>())
        tower->SetPendingAction(ChallengeTowerMapScreen::kActionLevelInfo);
}

} // namespace Kelvane::Fizzgrove
