/*
 * Builds a peg dragon manager over a test level and drives both frame by frame. The constructor
 * hangs two layers on the level's scene and hands them to the manager together with the splitter
 * and the rig itself as callback. Step moves everything on, and SettleDragons repeats it until the
 * dragons are ready.
 */
#include "source/game/actors/pegdragons/tests/PegDragonRig.h"

#include "engine/Scenegraph/Node.h"

#include <algorithm>

namespace Kelvane::Fizzgrove::Testing {

namespace {

const Engine::Vec2 kWayPoints[3] = {Engine::Vec2(600, 670), Engine::Vec2(40, 670), Engine::Vec2(480, 630)};

} // namespace

PegDragonRig::PegDragonRig()
    : popups(level.scene.Get())
    , splitter(&level.spawner, &level.fallingBubbles, level.scene.Get())
    , frontLayer(new Engine::Node())
    , entryLayer(new Engine::Node())
{
    level.scene->AddChild(entryLayer.Get());
    level.scene->AddChild(frontLayer.Get());
    manager = std::make_unique<PegDragonsManager>(level.layer.GetPhysicsWorld(), frontLayer.Get(), entryLayer.Get(),
                                                  &level.layer, &level.fallingBubbles, &splitter, this);
    manager->SetWayPoints(3, kWayPoints);
}

PegDragonRig::~PegDragonRig()
{
    // The manager was given pointers to the splitter, the layers and this rig, so it goes first,
    // while they all still exist.
    manager.reset();
    splitter.Clear();
}

void PegDragonRig::Step(uint32_t _ms)
{
    level.Step(_ms);
    manager->Update(float(_ms));
    splitter.Update(float(_ms));
    popups.Update(_ms);
}

bool PegDragonRig::SettleDragons()
{
    return StepUntil([this] {
        return std::all_of(manager->GetDragons().begin(), manager->GetDragons().end(), [](ActorPegDragon* _dragon) {
            const PegDragonBehaviour* behaviour = _dragon->GetBehaviour();
            // An inactive dragon counts as settled, so the condition already holds when none has
            // been brought in.
            return !_dragon->IsActive() || (behaviour->GetState() == PegDragonBehaviour::kHovering &&
                                             !behaviour->IsEntering() && behaviour->GetAgeMs() >= 500.0f);
        });
    });
}

ActorFallingBubble* PegDragonRig::Falling(const Engine::Vec2& _pixel, const b2Vec2& _velocity)
{
    ActorFallingBubble* bubble = level.Drop(_pixel, Bubble(1, 2), _pixel);
    // Set after the drop, so it replaces whatever velocity the bubble started with.
    bubble->GetSimulation()->GetBody()->SetLinearVelocity(_velocity);
    return bubble;
}

} // namespace Kelvane::Fizzgrove::Testing
