#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class Dialog;
class Image;
class MapProgress;

// The tower's first levels as a strip of numbered stages in a popup's dialog ("Node_1" to
// "Node_5" with their "Dud_", "Tick_", "Number_", "_Hard" and "Cross_" sprites, a "Chest" and an
// arrow), each showing whether that level is won, locked, open, the current one passed or the
// current one lost. Borrows the dialog's images; the dialog must outlive the strip.
class ChallengeTowerProgressStrip {
public:
    static constexpr int32_t kMaxStages = 5;

    // Stages run from "Node_1" up to the first missing node. A stage without its number or hard
    // badge is logged and drawn without it.
    ChallengeTowerProgressStrip(Dialog& _dialog, bool _hard);
    ~ChallengeTowerProgressStrip();

    // The stages from the player's tower progress; stage _current (from 1) is the level just
    // passed or lost.
    void Refresh(bool _passed, int32_t _current);
    // The same from the given progress of the tower map; null reads every level as locked.
    void Refresh(bool _passed, int32_t _current, MapProgress* _progress);

    size_t GetStageCount() const { return m_stages.size(); }

private:
    struct Stage {
        Image* node = nullptr;
        Image* dud = nullptr;
        Image* tick = nullptr;
        Image* number = nullptr;
        Image* hardBadge = nullptr;
        Image* cross = nullptr;
    };

    std::vector<std::unique_ptr<Stage>> m_stages;
    bool m_hard = false;
    Image* m_chest = nullptr;
    Image* m_arrow = nullptr;
};

} // namespace Kelvane::Fizzgrove
