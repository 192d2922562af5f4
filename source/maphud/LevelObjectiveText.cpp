/*
 * Looks up what the screens show for a level objective in one fixed table. Each getter goes
 * through Find, directly or by way of GetTitleKey, and reads from the entry it returns. Find
 * answers an unknown number with kUnknown, so callers get usable values for any input.
 */
#include "source/maphud/LevelObjectiveText.h"

#include "engine/Localization/Localization.h"

#include <array>

namespace Kelvane::Fizzgrove::LevelObjectiveText {

namespace {

struct Objective {
    const char* title;
    const char* continueTitle;
    const char* introImage;
    float width;
    float height;
    uint32_t icon;
};

// The title getters compare pointers with this one, not text, so a blank entry must use kBlank
// itself to skip localisation.
constexpr const char* kBlank = " ";
constexpr Objective kUnknown{kBlank, kBlank, "intros/wp/IntroScreen_ClearBubbles.webp", 480.0f, 200.0f, 0};

// The index is the objective number, so the order must not change. Only entry 5 has differing
// titles: "Piggy in the Middle", but "Drop the Pig" on continue screens.
constexpr std::array<Objective, 6> kObjectives{{
    {"Pop the Top", "Pop the Top", "intros/wp/IntroScreen_ClearBubbles.webp", 480.0f, 200.0f, 0x54685D42},
    {"Beat the Clock", "Beat the Clock", "intros/wp/IntroScreen_TreasureDash.webp", 480.0f, 240.0f, 0x63761928},
    {"Zere dur Ozuz", "Zere dur Ozuz", "intros/wp/IntroScreen_DropPigs.webp", 498.0f, 242.0f, 0x6B304873},
    {"Defeat Tuskarch", "Defeat Tuskarch", "intros/wp/IntroScreen_BossBattle.webp", 480.0f, 240.0f, 0x54685D42},
    {"Free the Peeplets", "Free the Peeplets", "intros/wp/IntroScreen_SaveCrew.webp", 480.0f, 240.0f, 0xF6EBB86C},
    {"Piggy in the Middle", "Drop the Pig", "intros/wp/IntroScreen_DropStarfish.webp", 501.0f, 245.0f, 0xA8D2BADF},
}};

// The sign is tested before the cast; -1 and 6 both give kUnknown.
const Objective& Find(int32_t _objective)
{
    return _objective >= 0 && size_t(_objective) < kObjectives.size() ? kObjectives[size_t(_objective)] : kUnknown;
}

} // namespace

const char* GetTitleKey(int32_t _objective)
{
    return Find(_objective).title;
}

Engine::String GetTitle(int32_t _objective)
{
    const char* key = GetTitleKey(_objective);
    return key == kBlank ? Engine::String(kBlank) : Engine::Localization::GetText(key);
}

Engine::String GetTitleForContinue(int32_t _objective)
{
    const char* key = Find(_objective).continueTitle;
    return key == kBlank ? Engine::String(kBlank) : Engine::Localization::GetText(key);
}

const char* GetIntroImage(int32_t _objective)
{
    return Find(_objective).introImage;
}

Engine::Vec2 GetIntroImageSize(int32_t _objective)
{
    const Objective& objective = Find(_objective);
    return Engine::Vec2(objective.width, objective.height);
}

uint32_t GetObjectiveIcon(int32_t _objective)
{
    return Find(_objective).icon;
}

} // namespace Kelvane::Fizzgrove::LevelObjectiveText
