#pragma once
#include "source/maphud/SummaryScreens.h"

#include <memory>

namespace Kelvane::Fizzgrove {

class ChallengeTowerProgressStrip;

// The lost tower level's summary: the tower's strip with the lost level crossed out, the hard
// mark or the normal pop-up art, and Start over, which asks once more for the tower's reset
// (kept when every prize is collected) and returns to the tower map to open the info of the
// highest unlocked level. Back returns to the tower map as it is.
class ChallengeTowerLoseScreen : public BaseSummaryScreenLose {
    KELVANE_CLASS(ChallengeTowerLoseScreen, BaseSummaryScreenLose)

public:
    static constexpr int32_t kTowerKind = 1;

    ChallengeTowerLoseScreen();
    ~ChallengeTowerLoseScreen() override;

    // Start over.
    void OnTryAgainPressed() override;
    ChallengeTowerProgressStrip* GetProgressStrip() const { return m_progressStrip.get(); }

protected:
    void SetUpLosePanel() override;
    void ReleaseLosePanel() override;
    void OnClose() override;

private:
    std::unique_ptr<ChallengeTowerProgressStrip> m_progressStrip;
};

} // namespace Kelvane::Fizzgrove
