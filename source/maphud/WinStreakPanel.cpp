/*
 * Dresses a layout-made panel for a win streak, choosing by one clamped group index. The public
 * fill function writes the count and the picture, then walks the four groups, shows the one for
 * the streak and puts the reward icons on its images. The panel and its widgets stay the layout's;
 * a widget that is missing or of another type is passed over.
 */
#include "source/maphud/WinStreakPanel.h"

#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <array>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {
// Indexed by the group number, as are the group names below, so both must keep the same order and
// length.
constexpr std::array<uint32_t, 4> kStreakPictures = {0xBE936912, 0xE795FF92, 0x75802265, 0xA8A6A918};
constexpr int32_t kGroups = 4;
constexpr std::array<const char*, kGroups> kGroupNames = {"streak1", "streak2", "streak3", "streak4"};

// The group of a streak: streak - 1 for 1 to 3, the last otherwise.
int32_t GroupOf(int32_t _streak)
{
    // Streak 2 gives group 1; 4, 9, 0 and negative values all give group 3, so the index always
    // fits the arrays.
    return _streak >= 1 && _streak <= 3 ? _streak - 1 : kGroups - 1;
}
} // namespace

uint32_t WinStreakPicture(int32_t _streak)
{
    return kStreakPictures[size_t(GroupOf(_streak))];
}

void FillWinStreakPanel(Dialog* _panel, int32_t _streak, const std::vector<uint32_t>& _tierIconIds)
{
    if (_panel == nullptr || _tierIconIds.empty())
        return;
    if (auto* count = dynamic_cast<TextLabel*>(_panel->FindWidget("text_streak_count")))
        count->SetText(Engine::String::FromInt(_streak), false);
    if (auto* picture = dynamic_cast<Image*>(_panel->FindWidget("image_streak")))
        picture->SetTexture(WinStreakPicture(_streak), false);
    const int32_t shown = GroupOf(_streak);
    for (int32_t group = 0; group < kGroups; ++group) {
        const char* name = kGroupNames[size_t(group)];
        auto* widget = dynamic_cast<Button*>(_panel->FindWidget(name));
        if (widget == nullptr) {
            Engine::LogError((std::string("win-streak panel: no group ") + name).c_str());
            continue;
        }
        widget->SetVisible(group == shown);
        if (group != shown)
            continue;
        // Group index g has up to g + 1 images: streak 3 is group 2, which fills image_reward1 to
        // image_reward3 from icons 0 to 2.
        for (int32_t reward = 0; reward <= group; ++reward) {
            auto* image = dynamic_cast<Image*>(widget->FindWidget(("image_reward" + std::to_string(reward + 1)).c_str()));
            if (image == nullptr)
                continue;
            // An event with fewer reward tiers than the group has images leaves the rest empty.
            const bool known = size_t(reward) < _tierIconIds.size();
            image->SetVisible(known);
            if (known)
                image->SetTexture(_tierIconIds[size_t(reward)], false);
        }
    }
}

} // namespace Kelvane::Fizzgrove
