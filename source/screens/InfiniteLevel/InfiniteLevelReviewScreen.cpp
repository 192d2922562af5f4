#include "source/screens/InfiniteLevel/InfiniteLevelReviewScreen.h"

#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InfiniteLevelReviewScreen);

void InfiniteLevelReviewScreen::OnLayoutLoaded()
{
    if (auto* next = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_continue"))) {
        next->m_clickSignal.Disconnect({this, &InfiniteLevelReviewScreen::OnContinue});
        next->m_clickSignal.Connect({this, &InfiniteLevelReviewScreen::OnContinue});
    }
    // The player's row of the ended board carries seed 0.
    int32_t position = 0;
    if (const LeaderboardResult* ended = HiveletLeaderBoardManager::GetInstance().GetNamedEntry(InfiniteLevelUtils::kPreviousBoard)) {
        const std::vector<LeaderboardEntry>& rows = ended->GetEntries();
        for (size_t i = 0; i < rows.size() && position == 0; ++i)
            if (rows[i].nameSeed == 0)
                position = int32_t(i) + 1;
    }
    if (auto* label = dynamic_cast<TextLabel*>(FindPanelWidget(*this, "main", "text_meta_pos")))
        label->SetText(position > 0 ? Engine::String::FromInt(position) : Engine::String(".."), false);
}

bool InfiniteLevelReviewScreen::HandleBack()
{
    Hud::GetInstance().PopScreen();
    return true;
}

} // namespace Kelvane::Fizzgrove
