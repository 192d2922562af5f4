#pragma once
#include "source/Questbook/Types.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The popup that presents a reward the player has just collected.
class MysteryBoxAnimationScreen : public GUIScreen {
    KELVANE_CLASS(MysteryBoxAnimationScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_mystery_box.json";

    MysteryBoxAnimationScreen() : GUIScreen(kLayoutName, ScreenId::kEvent, 0) {}

    // The reward shown; _mystery hides it inside a box until opened.
    void SetReward(const Questbook::Reward& _reward, bool _mystery)
    {
        m_reward = _reward;
        m_mystery = _mystery;
    }
    const Questbook::Reward& GetReward() const { return m_reward; }

private:
    Questbook::Reward m_reward;
    bool m_mystery = false;
};

} // namespace Kelvane::Fizzgrove
