#pragma once
#include "engine/Core/Vector.h"
#include "source/screens/EventHub/ProgressBarWidget.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The level-blast event's bar: its first three pegs stand at the blast level's
// one-, two- and three-star scores (the last just short of the right end), a
// star peg marks each, and it fills by the player's best score on that level
// against the three-star score.
class LevelBlastProgressBarWidget : public ProgressBarWidget {
public:
    struct StarScores {
        uint32_t one = 0;
        uint32_t two = 0;
        uint32_t three = 0;
    };
    // Where the pegs stand above the bar.
    static constexpr float kPegY = -35.0f;
    static constexpr float kLastPegInset = 3.0f;

    // The blast level's star scores (its level file's), given before Setup.
    void SetStarScores(const StarScores& _scores) { m_scores = _scores; }
    // Star peg i's anchor on a fill _width wide; a three-star score of 0 puts
    // the first two at the left end.
    static Engine::Vec2 StarAnchor(int32_t _index, float _width, const StarScores& _scores);

    void InitPrizePegs(const EventContext& _context) override;
    void UpdateProgress(const EventContext& _context) override;

private:
    StarScores m_scores;
};

} // namespace Kelvane::Fizzgrove
