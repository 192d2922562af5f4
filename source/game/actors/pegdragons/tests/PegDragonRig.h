#pragma once
#include "source/game/actors/FallingBubbleSplitter.h"
#include "source/game/actors/IPegDragonsCB.h"
#include "source/game/actors/pegdragons/ActorPegDragon.h"
#include "source/game/actors/pegdragons/PegDragonBehaviour.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/actors/tests/LevelActorsRig.h"
#include "source/game/hud/ScoreAnimationList.h"

#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

// A level's physics and falling bubbles with the peg dragons over them, at the
// level's three way points, playing the level's side of the dragons: it adds
// their points and keeps their pop-ups.
struct PegDragonRig final : IPegDragonsCB {
    PegDragonRig();
    ~PegDragonRig();

    void OnPegDragonAdded(int32_t _level) override { added.push_back(_level); }
    void OnPegDragonRemoved(int32_t _level) override { removed.push_back(_level); }
    void AddPegDragonScore(int32_t _points) override { score += _points; }
    ScoreAnimation* ShowPegDragonScore(const Engine::Vec2& _position, int32_t _points) override
    {
        return popups.AddPegDragon(_points, _position);
    }

    // One frame as the playing state runs it: physics, falling bubbles, dragons, splits.
    void Step(uint32_t _ms);
    template <typename Condition>
    bool StepUntil(Condition _condition, int32_t _frames = 2000)
    {
        return StepRigUntil(*this, _condition, _frames);
    }
    // Frames until every dragon in the level hovers at a way point and takes targets.
    bool SettleDragons();
    ActorPegDragon* Dragon(size_t _index) const { return manager->GetDragons()[_index]; }
    // A plain bubble at the pixel position moving at the velocity (m/s, y up).
    ActorFallingBubble* Falling(const Engine::Vec2& _pixel, const b2Vec2& _velocity);

    LevelRig level;
    ScoreAnimationList popups;
    FallingBubbleSplitter splitter;
    Engine::SharedPtr<Engine::Node> frontLayer;
    Engine::SharedPtr<Engine::Node> entryLayer;
    std::unique_ptr<PegDragonsManager> manager;
    std::vector<int32_t> added;
    std::vector<int32_t> removed;
    int32_t score = 0;
};

} // namespace Kelvane::Fizzgrove::Testing
