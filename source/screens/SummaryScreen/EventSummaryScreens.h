#pragma once
#include "source/maphud/SummaryScreens.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// A won level of the running win streak: the plain win popup (level record, hard-level
// flame, the way on to the map or the area's gate) with the streak reached as its one
// quest panel in place of the daily quests.
class WinStreakWinScreen : public SummaryScreenWin {
    KELVANE_CLASS(WinStreakWinScreen, SummaryScreenWin)

public:
    static constexpr int32_t kStreakKind = 2;
    static constexpr const char* kPanelDialog = "progress_winstreak_comp";
    static constexpr uint32_t kPanelIcon = 0x30E7F076;

    WinStreakWinScreen() : SummaryScreenWin(kStreakKind) {}

protected:
    void CreateQuestPanels() override;
};

// A lost level with a streak at stake: the general lose popup's retry modes with the
// streak and the rewards about to be lost in place of the heart. Back leads to the map.
class WinStreakLoseScreen : public GeneralLoseScreen, public IWinStreakLoseScreen {
    KELVANE_CLASS(WinStreakLoseScreen, GeneralLoseScreen)

public:
    static constexpr int32_t kStreakKind = 3;

    WinStreakLoseScreen() : GeneralLoseScreen(kStreakKind) {}

    // The streak and the icons of the event's reward tiers; the consumed count is not shown.
    void SetWinStreakInfo(int32_t _consumed, int32_t _streak, const std::vector<uint32_t>& _tierIconIds) override;
    int32_t GetStreak() const { return m_streak; }

protected:
    void SetUpLosePanel() override;
    void OnClose() override;
    // The streak's popup shows no hard-level header.
    void SetUpHardLevelHeader() override {}

private:
    int32_t m_streak = 0;
    std::vector<uint32_t> m_tierIconIds;
};

// A lost level-blast level: the general lose popup, inviting the player to beat the blast
// level again when the running event takes no life for a failed attempt.
class LevelBlastLoseScreen : public GeneralLoseScreen {
    KELVANE_CLASS(LevelBlastLoseScreen, GeneralLoseScreen)

public:
    LevelBlastLoseScreen() : GeneralLoseScreen(0) {}

    // The level of _result is the running Active level-blast event's blast level and a
    // failed attempt costs no life.
    static bool ShowsBlastPanel(const LevelSummaryResult& _result);

protected:
    void SetUpLosePanel() override;
};

} // namespace Kelvane::Fizzgrove
