#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/ScoreAnimation.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BoardGeometry;

// The level's floating scores: owns every pop-up it makes in its layer and
// deletes each in the frame it is done. Pointers it hands out stay valid until
// then (callers listen to the hold-finished signal to let go earlier).
class ScoreAnimationList {
public:
    // Rise and fade travel of every pop-up, pixels (down while rising in, up while fading).
    static constexpr float kRiseDistance = 30.0f;
    static constexpr float kFadeDistance = -30.0f;

    explicit ScoreAnimationList(Engine::Node* _layer);
    ~ScoreAnimationList();
    ScoreAnimationList(const ScoreAnimationList&) = delete;
    ScoreAnimationList& operator=(const ScoreAnimationList&) = delete;

    // A number at _position + offset, or on the cell (followed as the board
    // moves) when _geometry is given; _icon (taken) shows beside it in mode 1;
    // _colour is packed RGBA, -1 white; it appears after _delayMs.
    ScoreAnimation* Add(int32_t _points, Engine::Node* _icon, const Engine::Vec2& _position, int32_t _colour,
                        const BoardGeometry* _geometry, ScoreAnimation::Cell _cell, int32_t _mode, float _offsetX,
                        float _offsetY, float _delayMs = 0.0f);
    ScoreAnimation* AddWithIcon(int32_t _points, Engine::Node* _icon, const Engine::Vec2& _position,
                                int32_t _colour, const BoardGeometry* _geometry, ScoreAnimation::Cell _cell,
                                float _offsetX, float _offsetY, float _delayMs = 0.0f);
    // A falling bubble caught in a bucket.
    ScoreAnimation* AddCaught(int32_t _points, const Engine::Vec2& _position);
    // A falling bubble bounced by a peg dragon.
    ScoreAnimation* AddPegDragon(int32_t _points, const Engine::Vec2& _position);

    void Update(uint32_t _dtMs);
    void Clear();
    // Pop-ups on cells follow the board's rows.
    void ShiftCellRows(int32_t _delta);
    const std::vector<std::unique_ptr<ScoreAnimation>>& GetAnimations() const { return m_animations; }

private:
    Engine::Node* m_layer;
    std::vector<std::unique_ptr<ScoreAnimation>> m_animations;
};

} // namespace Kelvane::Fizzgrove
