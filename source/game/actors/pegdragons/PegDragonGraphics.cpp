/*
 * Builds a small node tree, a root holding the animation node and the head particles, and switches
 * animation groups on it. Group changes go through PlayGroup, which also settles the mirroring
 * when it leaves a turn. SetMode replaces the whole animation manager, so a manager must exist
 * before anything asks for the current group. The root is kept by this object and is added to the
 * parent layer only while shown.
 */
#include "source/game/actors/pegdragons/PegDragonGraphics.h"

#include "engine/Core/Assert.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/effects/ParticleEffectLibrary.h"

namespace Kelvane::Fizzgrove {

using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr int32_t kBonkSound = 314;
constexpr uint32_t kHeadBonkTexture = 0x249C0060;
constexpr int32_t kHeadBonkMs = 100;
constexpr Vec2 kHeadBonkOffset{0.0f, -10.0f};

// Per level look, in registration order: idle, first bonk, second bonk, level change, turn.
constexpr uint32_t kAnimations[3][5] = {
    {0x47BFB7C1, 0xD7106BEE, 0x3E18C8FE, 0x8938EF8D, 0x8D311282},
    {0x8A161158, 0x8B7AE913, 0x2C845B69, 0x34C6FE1E, 0x708ADE9D},
    {0xEA4B1722, 0xCD0DE4DD, 0xC1C21233, 0xF3FB38C3, 0x8F80D553},
};

} // namespace

PegDragonGraphics::PegDragonGraphics(Engine::Node* _parent, int32_t _mode)
    : m_parent(_parent), m_root(new Engine::Node()), m_mode(0)
{
    m_headBonk = ParticleEffectLibrary::GetInstance()->CreateSet("HeadBonk", Vec2(0.0f, 0.0f),
                                                                 ParticleEffectLibrary::eHeadBonk, kHeadBonkTexture,
                                                                 false, 1.0f);
    m_headBonk->m_emitting = false;
    m_headBonk->m_emitTimeLeft = -1;
    m_animationNode = new Engine::Node();
    m_animationNode->SetName("PegDragonGraphicsNode");
    m_animationNode->SetScale(Vec3(1.0f, 1.0f, 1.0f));
    // Forced, because m_mode is already 0 and a level 0 dragon would otherwise get no animations.
    // It needs m_animationNode, which the new animation manager is built on.
    SetMode(_mode, true);
    m_root->AddChild(m_animationNode.Get());
    m_headBonk->SetPosition(kHeadBonkOffset);
    m_root->AddChild(m_headBonk.Get());
    m_root->SetVisible(false);
}

PegDragonGraphics::~PegDragonGraphics()
{
    // Takes the root out of the parent if it is still attached, so the parent must outlive shown
    // graphics.
    SetVisible(false);
    DeleteAnimations();
}

void PegDragonGraphics::DeleteAnimations()
{
    if (m_animations == nullptr)
        return;
    // The signal belongs to the manager's implementation, so the listener is taken off before the
    // manager is deleted.
    m_animations->GetImplementation()->GetAnimationFinishedSignal().Disconnect(
        {this, &PegDragonGraphics::OnAnimationFinished});
    delete m_animations;
    m_animations = nullptr;
}

void PegDragonGraphics::SetMode(int32_t _mode, bool _force)
{
    if (_mode == m_mode && !_force)
        return;
    const int32_t old = m_mode;
    m_mode = _mode;
    // The mode picks a row of kAnimations, which has three.
    KELVANE_ASSERT(_mode >= 0 && _mode <= 2, "game/actors/PegDragonGraphics::SetMode");
    DeleteAnimations();
    m_animations = new AnimationGroupManager<Engine::FlashPlayerNode>(
        m_animationNode.Get(), AnimationGroupManager<Engine::FlashPlayerNode>::kTimeline, "", 1.0f);
    IAnimationGroupManager<Engine::FlashPlayerNode>* groups = m_animations->GetImplementation();
    const uint32_t* ids = kAnimations[_mode];
    groups->AddAnimation(kIdle, ids[0], -1);
    groups->AddAnimation(kBonk, ids[1], kBonkSound);
    groups->AddAnimation(kBonk, ids[2], kBonkSound);
    groups->AddAnimation(kLevelChange, ids[3], -1);
    groups->AddAnimation(kTurn, ids[4], -1);
    groups->GetAnimationFinishedSignal().Connect({this, &PegDragonGraphics::OnAnimationFinished});
    // A forced rebuild of the same level goes straight to the idle loop.
    PlayGroup(old != _mode ? kLevelChange : kIdle);
}

int32_t PegDragonGraphics::GetCurrentGroup() const
{
    return m_animations->GetImplementation()->GetCurrentGroup();
}

void PegDragonGraphics::PlayGroup(int32_t _group)
{
    const int32_t current = GetCurrentGroup();
    // A running group is not restarted. A facing that changes again during a turn is therefore
    // only stored, and the turn ends on the latest one.
    if (current == _group)
        return;
    // The new direction shows from the end of the turn on.
    if (current == kTurn)
        m_animationNode->SetScale(m_facing >= 0.0f ? Vec3(-1.0f, 1.0f, 1.0f) : Vec3(1.0f, 1.0f, 1.0f));
    m_animations->PlayGroup(_group, _group == kIdle ? Engine::kFlashLoopForever : Engine::kFlashOnce, 1);
}

void PegDragonGraphics::SetVisible(bool _visible)
{
    // m_attached keeps repeated calls from adding or removing the root twice.
    if (_visible && !m_attached) {
        m_parent->AddChild(m_root.Get());
        m_attached = true;
    } else if (!_visible && m_attached) {
        m_parent->RemoveChild(m_root.Get());
        m_attached = false;
    }
    m_root->SetActive(_visible);
    m_root->SetVisible(_visible);
    if (_visible) {
        PlayGroup(kIdle);
    } else {
        m_headBonk->m_emitting = false;
        m_headBonk->m_emitTimeLeft = -1;
    }
}

void PegDragonGraphics::SetParent(Engine::Node* _node)
{
    if (!m_attached) {
        m_parent = _node;
        return;
    }
    // The root must leave the old parent before m_parent changes, because SetVisible works on
    // m_parent. Hiding also stops a running particle burst.
    SetVisible(false);
    m_parent = _node;
    SetVisible(true);
}

void PegDragonGraphics::SetPosition(const Vec2& _position)
{
    m_root->SetPosition(_position);
}

void PegDragonGraphics::SetFacing(float _x)
{
    if (_x == 0.0f || _x == m_facing)
        return;
    m_facing = _x;
    PlayGroup(kTurn);
}

void PegDragonGraphics::Bonk()
{
    if (GetCurrentGroup() == kTurn)
        PlayGroup(kIdle);
    PlayGroup(kBonk);
    // The burst starts its 100 ms again on each hit, even when the bonk animation is already
    // playing and goes on undisturbed.
    m_headBonk->m_emitting = true;
    m_headBonk->m_emitTimeLeft = kHeadBonkMs;
}

void PegDragonGraphics::OnAnimationFinished(Engine::FlashPlayerNode*, int32_t)
{
    PlayGroup(kIdle);
}

} // namespace Kelvane::Fizzgrove
