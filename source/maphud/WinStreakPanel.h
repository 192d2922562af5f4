#pragma once
#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class Dialog;

// The win streak's picture for a streak: one of its own for 1 to 3, one for any other.
uint32_t WinStreakPicture(int32_t _streak);

// Fills a "win_streak" panel: the streak's count and picture, and of its groups "streak1"
// to "streak4" the one of the streak (the last for 4 or more) with the first reward-tier
// icons, one per image; the other groups hidden. With no icons the panel is left as
// the layout made it; a group with more images than icons shows the extra ones empty.
void FillWinStreakPanel(Dialog* _panel, int32_t _streak, const std::vector<uint32_t>& _tierIconIds);

} // namespace Kelvane::Fizzgrove
