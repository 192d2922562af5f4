/*
 * Answers the reports of the board model, the view, the falling bubbles and the hovering blockers
 * by updating bubble colliders and pictures, the blocker manager and the shot queue, or by passing
 * the news to the level behind m_owner. Many answers are plain forwards; those with logic keep a
 * bubble's collider and picture in step while it is created, attached, changed, hidden, popped or
 * released. Colliders are placed at unrotated cell positions and cell pictures at rotated ones, so
 * both conversions appear side by side. State carried between calls sits in the bubble's primed
 * and popped marks, in the scroll info's active flag and in m_shiftingRows, and several methods
 * return early or skip a step because of them.
 */
#include "source/audio/AudioManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/BoardRotationLink.h"
#include "source/game/BubbleLogic.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardCB.h"
#include "source/game/PackAnimationsManager.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/ScrollInfo.h"
#include "source/game/SquidgyPackManager.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/HoveringBlockerManager.h"
#include "source/game/actors/HoveringBlockerView.h"
#include "source/game/actors/PackBubblePool.h"

#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

// The board manager's answers to the model, the view, the pack's squash and
// animations and the hovering blockers.

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Math::kPi;
// A pack impulse (pixels) as a push on the falling bubbles over the cell; y flips to physics' up.
constexpr float kFallingPushScale = 200.0f;
// Compared with the impulse after scaling by kFallingPushScale, so a pack velocity whose y is
// below -0.075 arms a bomb (-0.075 * -200 = 15, and the test is strictly greater).
constexpr float kBombArmingImpulse = 15.0f;

// Cells whose centre lies outside these pixel bounds are off the playfield.
constexpr float kScreenLeft = 16.0f;
constexpr float kScreenRight = 624.0f;
// Pixel y grows downward, so the top bound is the smaller number.
constexpr float kScreenTop = 70.0f;
constexpr float kScreenBottom = 640.0f;

// RevealHidden clears this bit when it turns the bubble into kind 1, so the same bubble is not
// revealed by it twice.
constexpr uint64_t kRevealFlag = 0x400;
// Played when a bubble acting as kind 3 opens; the other two reveals stay silent.
constexpr int32_t kUnlockSound = 320;

constexpr uint32_t kNoMatchEffect = 2314862776u;
constexpr float kNoMatchEffectSpeed = 0.4f;
constexpr uint32_t kCollectEffectA = 2454408546u;
constexpr uint32_t kCollectEffectB = 2207972663u;
// The same asset as kCollectEffectA, but played without delay and without the half scale and
// random speed that PlayCollectEffect sets.
constexpr uint32_t kKind55Effect = 2454408546u;
constexpr int32_t kBubbleSetParticles = 1285751459;
constexpr float kBubbleSetParticleScale = 0.2f;

// Special animations of the rotation centre's bubble.
constexpr int32_t kCentreOnMatch = 2;
constexpr int32_t kCentreOnNoMatch = 4;
constexpr int32_t kCentreOnHardSpin = 9;
// Tested against both signs, so a hard spin counts in either direction; exactly 3750 does not.
constexpr float kHardSpinImpulse = 3750.0f;

// Lava trigger bits with the angle each effect points at.
struct LavaTrigger {
    // Tested against the flags of the bubble's type; several bits may be set at once, and each set
    // bit plays its own effect.
    uint64_t bit;
    // In radians; the six entries lie pi/3 apart and together cover a full turn.
    float angle;
};
// The bits do not rise with the angle (0x100000 stands for 2pi/3 but 0x200000 for 0), so an angle
// cannot be computed from the bit's position and the pairs must stay together.
constexpr LavaTrigger kLavaTriggers[] = {
    {0x40000, kPi},          {0x80000, 4.0f * kPi / 3.0f}, {0x400000, 5.0f * kPi / 3.0f},
    {0x200000, 0.0f},        {0x800000, kPi / 3.0f},       {0x100000, 2.0f * kPi / 3.0f},
};

} // namespace

// IPackInfoCB.

bool PuzzleBoardManager::GetParity()
{
    return m_model->GetGridParity();
}

bool PuzzleBoardManager::IsCellOccupied(Cell _cell)
{
    return m_model->IsOnBoardAt(_cell);
}

bool PuzzleBoardManager::IsCollectCell(Cell _cell)
{
    const int32_t kind = m_model->GetKindAt(_cell);
    return kind == 67 || kind == 19;
}

// True only when the model still has a descriptor for the cell, that bubble is off the board, and
// falling actors are still listed on it. An empty cell and a bubble still on the board both give
// false.
bool PuzzleBoardManager::HasTiedFallingActors(Cell _cell)
{
    const ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell);
    return bubble != nullptr && !bubble->IsOnBoard() && bubble->m_fallingActors.GetCount() > 0;
}

void PuzzleBoardManager::PushFallingBubbles(Cell _cell, const Engine::Vec2& _velocity)
{
    // The owner hands back actors; double dispatch picks out the falling bubbles among them.
    struct Pusher final : ICollideVisitor {
        void OnCollide(ActorFallingBubble* _bubble) override
        {
            b2Body* body = _bubble->GetSimulation() != nullptr ? _bubble->GetSimulation()->GetBody() : nullptr;
            // Box2D impulses have no effect on static or kinematic bodies, so those are skipped
            // along with bubbles that have no body; a bomb among them is not armed either.
            if (body == nullptr || body->GetType() != b2_dynamicBody)
                return;
            body->SetAwake(true);
            // Applied at the centre of mass, so the push adds no spin; as an impulse, it speeds up
            // a heavy bubble less than a light one.
            body->ApplyLinearImpulse(impulse, body->GetWorldCenter(), true);
            // Only fruit bombs arm; a hard upward push arms them.
            if (impulse.y > kBombArmingImpulse)
                _bubble->ArmBomb(false);
        }
        // One value shared by all actors of the cell; it has to be set before the first Collide
        // call.
        b2Vec2 impulse;
    };

    Engine::Array<IActor*> actors;
    if (!m_owner->CollectFallingBubblesAt(_cell, actors))
        return;
    Pusher pusher;
    // Example: a pack velocity of (0.01, -0.1) becomes an impulse of (2, 20), which is upward and
    // above 15, so it also arms bombs. A downward pack velocity gives a negative y and arms
    // nothing.
    pusher.impulse = b2Vec2(_velocity.x * kFallingPushScale, _velocity.y * -kFallingPushScale);
    for (IActor* actor : actors) {
        if (actor != nullptr)
            actor->Collide(pusher);
    }
}

bool PuzzleBoardManager::HasFallingBubble(Cell _cell)
{
    return m_owner->HasFallingBubbleAt(_cell);
}

// IPuzzleBoardViewCB.

void PuzzleBoardManager::EnableScroll()
{
    m_model->SetScrollEnabled(true);
}

void PuzzleBoardManager::GetActiveColours(Engine::Array<int32_t>& _colours)
{
    // The caller's array is replaced, not extended, and ends up empty when no colour is active.
    _colours.Clear();
    const BubbleLogic::ColourSet& active = m_bubbleLogic->GetActiveColours();
    for (uint32_t i = 0; i < active.GetCount(); ++i)
        _colours.Add(int32_t(active[i]));
}

// IPackAnimatorCB.

void PuzzleBoardManager::OnPackAnimationStep(Cell _cell, float _scale)
{
    // Read once and given to both calls, so a blocker is scaled at the same row shift, and by the
    // same amount, as the bubble beneath it.
    const int16_t rowShift = m_model->GetForecaster().GetRowShift();
    m_view->SetBubbleScale(_cell, rowShift, _scale);
    m_hoveringBlockerManager->ScaleViewAt(_cell, rowShift, _scale);
}

// IHoveringBlockerManagerCB.

bool PuzzleBoardManager::FindFreeCell(const Engine::Array<Cell>& _occupied, Cell& _out)
{
    return m_model->PickRandomLowCell(_occupied, _out);
}

void PuzzleBoardManager::MoveBlocker(HoveringBlocker* _blocker, const Cell& _from, const Cell& _to, int32_t _delayMs)
{
    // A blocker without a view has nothing to animate, so its move is dropped here.
    if (HoveringBlockerView* view = m_hoveringBlockerManager->GetView(_blocker))
        m_packAnimationsManager->AddHoveringBlockerMove(_blocker, view, _from, _to, _delayMs);
}

// Asks the view where the bubble is, after turning the model cell into a grid cell. The overload
// with _rotated computes the place from the geometry instead, so the two are not interchangeable.
Engine::Vec2 PuzzleBoardManager::GetCellPosition(Cell _cell)
{
    return m_view->GetBubblePosition(m_geometry->ModelCellToGridCell(_cell));
}

// IPuzzleBoardModelCB: showing bubbles.

void PuzzleBoardManager::OnBoardChanged(bool _withPosition)
{
    // During a scroll the refresh is dropped, not queued; a caller that still needs it has to ask
    // again once the scroll has ended.
    if (m_scrollInfo->active)
        return;
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
        // OnBubbleChanged uses its bubble without a null check, so empty entries are filtered out
        // here.
        if (entry.value != nullptr)
            OnBubbleChanged(entry.value, cell, _withPosition);
    }
}

// Brings one cell's picture and collider in line with its bubble. The order matters: the picture
// is set first, then a primed bubble may change its type, and only then is the collider's shape
// updated, so the shape matches the type the bubble ends up with.
void PuzzleBoardManager::OnBubbleChanged(ActorPackBubble* _bubble, Cell _cell, bool _withPosition)
{
    // The picture goes to the rotated place and the collider to the unrotated one; on a turned
    // board the two differ, so they must not be swapped.
    const Engine::Vec2 position = m_geometry->GridToWorld(_cell, true);
    const Engine::Vec2 base = m_geometry->GridToWorldUnrotated(_cell);
    // The mark is read and cleared together, so the reveal happens on one change and not on the
    // ones after it.
    const bool reveal = _bubble->m_primed;
    _bubble->m_primed = false;
    m_view->SetBubbleGraphics(_cell, position, _bubble->GetType(), reveal, _bubble->m_level, _bubble->m_maxLevel);
    // The bubble keeps the lasting record of its loose bubbles, and the picture is given them
    // again from that record on every change.
    for (uint32_t i = 0; i < _bubble->m_freeBubbles.GetCount(); ++i) {
        const FreeBubbleInfo* info = _bubble->m_freeBubbles[i];
        m_view->AddFreeObject(_cell, info->type, info->offset, info->angle);
    }
    // The first SetBubbleGraphics call used the type from before the reveal. Once RevealHidden has
    // replaced that type, the picture is set again with the reveal off; without this the cell
    // would go on showing the old type.
    if (reveal && RevealHidden(_bubble))
        m_view->SetBubbleGraphics(_cell, position, _bubble->GetType(), false, _bubble->m_level, _bubble->m_maxLevel);

    // Any kind but 0 gets a working collider; it is moved to its cell only when the caller asked
    // for that, and otherwise stays where it is.
    if (_bubble->GetType().kind != 0) {
        _bubble->UpdateShape();
        _bubble->SetPhysicsOn(true);
        if (_withPosition)
            _bubble->SetPosition(base, true);
        return;
    }
    // Kind 0 ignores _withPosition: its body always goes back to the cell. It is then switched
    // off, unless the bubble is marked popped, in which case it stays on and collidable until the
    // mark ends.
    _bubble->SetPhysicsOn(true);
    _bubble->SetPosition(base, true);
    if (_bubble->m_popped)
        _bubble->SetCollidable(true);
    else
        _bubble->SetPhysicsOn(false);
}

// Replaces a hidden type with kind 1 of the same colour and returns true when it did, which tells
// the caller to set the picture again. The tests run in order and the first match wins, so a
// bubble acting as kind 2 that also carries kRevealFlag takes the first branch and loses all its
// flags and its marker.
bool PuzzleBoardManager::RevealHidden(ActorPackBubble* _bubble)
{
    // Held by value, so the tests and the new type are built from the old values even after
    // SetType has run.
    const BubbleType type = _bubble->GetType();
    const BubbleType plain{1, type.colour, 0, 0};
    if (BubbleBase::ActsAsKind2(type)) {
        _bubble->SetType(plain);
        return true;
    }
    if (BubbleBase::ActsAsKind3(type)) {
        _bubble->SetType(plain);
        AudioManager::GetInstance().PlaySound(kUnlockSound);
        return true;
    }
    if ((type.flags & kRevealFlag) != 0) {
        // Unlike the two cases above, only the reveal bit goes: flags 0x402 become 0x2, and the
        // marker is kept.
        _bubble->SetType(BubbleType{1, type.colour, type.flags & ~kRevealFlag, type.marker});
        return true;
    }
    return false;
}

// Makes a newly attached bubble solid at its cell. Unlike OnBubbleChanged, it places the collider
// for every kind and has no flag to leave the body where it was.
void PuzzleBoardManager::OnBubbleAttached(Cell _cell, ActorPackBubble* _bubble)
{
    const Engine::Vec2 base = m_geometry->GridToWorldUnrotated(_cell);
    const Engine::Vec2 position = m_geometry->GridToWorld(_cell, true) + _bubble->GetPosition();
    const bool reveal = _bubble->m_primed;
    _bubble->m_primed = false;
    _bubble->UpdateShape();
    _bubble->SetPhysicsOn(true);
    _bubble->SetPosition(base, true);
    // A bubble settling while the board scrolls moves with it, or the board's
    // top edge (read from row 0's bodies) could stay short of the scroll's target.
    if (m_scrollInfo->active)
        _bubble->SetVelocity(m_scrollVelocity);
    m_view->SetBubbleGraphics(_cell, position, _bubble->GetType(), reveal, _bubble->m_level, _bubble->m_maxLevel);
}

// Takes the place from the bubble itself instead of computing it from the cell. The collider is
// left as it is, and the primed mark stays for the next change.
void PuzzleBoardManager::ShowBubble(ActorPackBubble* _bubble)
{
    m_view->SetBubbleGraphics(_bubble->m_cell, _bubble->GetPosition(), _bubble->GetType(), false, _bubble->m_level,
                              _bubble->m_maxLevel);
}

void PuzzleBoardManager::HideBubble(Cell _cell)
{
    if (ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell))
        bubble->SetPhysicsOn(false);
    // Runs even when the model has no bubble at the cell, so a picture left there is hidden too.
    m_view->SetBubbleVisible(_cell, false);
}

void PuzzleBoardManager::OnBubbleCreated(Cell _cell, ActorPackBubble* _bubble)
{
    if (_bubble == nullptr)
        return;
    // The pool hands out actors wherever their collider last was: the new
    // bubble's collider goes to its cell, so the board is solid before any
    // change places the bodies again.
    _bubble->SetPosition(m_geometry->GridToWorldUnrotated(_cell), true);
    // A bubble without a view, or a board without a layer, still has its collider placed by the
    // line above; only the picture is skipped.
    PackBubbleView* view = _bubble->GetPackBubbleView();
    if (view == nullptr || m_boardLayer == nullptr)
        return;
    // Holds a reference while the node changes parents; otherwise leaving the old parent could
    // drop the last reference and destroy the node before the board layer takes it.
    Engine::SharedPtr<BubbleGraphicsNode> node(view->GetGraphicsNode());
    if (node->GetParent() != nullptr)
        node->RemoveFromParent();
    m_boardLayer->AddChildFirst(node.Get());
    node->SetPosition(m_geometry->GridToWorld(_cell, true));
}

// Stored twice on purpose: on the bubble, from which OnBubbleChanged hands the loose bubbles to
// the view again, and on the node, so that it shows at once. Without a view only the record is
// made.
void PuzzleBoardManager::AddFreeBubble(ActorPackBubble* _bubble, const FreeBubbleInfo& _info)
{
    _bubble->AddFreeBubble(_info.type, _info.offset, _info.angle);
    if (PackBubbleView* view = _bubble->GetPackBubbleView())
        view->GetGraphicsNode()->AddFreeObject(_info.type, _info.offset, _info.angle);
}

void PuzzleBoardManager::OnBubbleRemoved(ActorPackBubble* _bubble)
{
    if (PackBubbleView* view = _bubble->GetPackBubbleView()) {
        BubbleGraphicsNode* node = view->GetGraphicsNode();
        if (node->GetParent() != nullptr)
            node->RemoveFromParent();
    }
    // While the model moves rows between grid and forecast, removals are part of the move, so the
    // owner is not asked to update its display of empty top cells from a half-moved board.
    if (!m_shiftingRows)
        m_owner->UpdateEmptyTopCellsDisplay();
}

// Pops, releases and transfers.

void PuzzleBoardManager::OnBubblePopped(const BubblePopInfo& _info)
{
    // The popped mark is set before the owner is told, so a release reported for the same cell is
    // ignored by OnBubbleReleased. The collider stays on although the picture is hidden;
    // OnBubbleAnimationDone ends the mark.
    if (ActorPackBubble* bubble = m_model->GetPackBubbleAt(_info.cell)) {
        bubble->m_popped = true;
        bubble->SetPhysicsOn(true);
    }
    m_view->SetBubbleVisible(_info.cell, false);
    m_owner->OnBubblePopped(_info);
}

void PuzzleBoardManager::OnBubbleReleased(Cell _cell, const Engine::Vec2& _velocity, const BubbleType& _type,
                                          float /*_level*/, float /*_maxLevel*/)
{
    ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell);
    // A popped bubble is already leaving through the pop, so it must not also turn into a falling
    // one.
    if (bubble == nullptr || bubble->m_popped)
        return;
    bubble->SetPhysicsOn(false);
    // The variant starts at 0 and keeps that value when the view has no node for the cell.
    IPuzzleBoardCB::ReleasedBubble released{_type, 0};
    if (BubbleGraphicsNode* node = m_view->GetBubbleGraphics(_cell)) {
        // The loose bubbles leave with the falling bubble; the node's own art
        // stays for the actor's next use.
        node->ClearFreeObjects();
        released.peepletVariant = node->GetVariant();
    }
    m_view->SetBubbleVisible(_cell, false);
    const Engine::Vec2 position = m_geometry->GridToWorld(_cell, true);
    const bool still = _velocity.x == 0.0f && _velocity.y == 0.0f;
    m_owner->OnBubbleReleased(_cell, position, still ? position : _velocity, released);
    // A blocker hovering over the released cell is destroyed as well, with a delay of 1000,
    // through the same callback the model uses for cleared cells.
    OnCellCleared(_cell, 1000);
}

void PuzzleBoardManager::SpawnFallingBubbleAt(Cell _cell, const BubbleType& _type, const Engine::Vec2& _offset,
                                              float _angle)
{
    // The rotated position lets the fall start where the picture stands on a turned board.
    m_owner->OnSpawnFallingBubble(m_geometry->GridToWorld(_cell, true), _type, _offset, _angle);
}

void PuzzleBoardManager::OnBubbleTransferred(Cell _from, Cell _to, int32_t _order, const BubbleType& _type)
{
    // The source cell goes blank and stops colliding right away. The owner receives two pixel
    // positions instead of cells, both computed with the board's rotation at this moment, so later
    // turning does not change them.
    if (ActorPackBubble* bubble = m_model->GetPackBubbleAt(_from))
        bubble->SetPhysicsOn(false);
    m_view->SetBubbleVisible(_from, false);
    m_owner->OnBubbleTransferred(m_geometry->GridToWorld(_from, true), m_geometry->GridToWorld(_to, true), _order,
                                 _type);
}

bool PuzzleBoardManager::FindFallingBubbles(Cell _cell, Engine::Array<IActor*>& _actors)
{
    return m_owner->CollectFallingBubblesAt(_cell, _actors);
}

// Matches and relays.

bool PuzzleBoardManager::OnBoardSettled()
{
    return m_owner->OnBoardSettled();
}

void PuzzleBoardManager::OnMatch(const Engine::Vec2& _position, const BubbleType& _shot, int32_t _count,
                                 int32_t _bounces, int32_t _info)
{
    m_owner->OnMatch(_position, _shot, _count, _bounces, _info);
    PlayCentreAnimation(kCentreOnMatch);
}

void PuzzleBoardManager::OnNoMatch(const BubbleType& _shot, Cell _cell, bool _quiet)
{
    m_owner->OnNoMatch(_shot, _cell, _quiet);
    // Shots of other kinds get no flash, but they still reach the owner above and the centre
    // animation below.
    if (_shot.kind == 1) {
        if (BubbleGraphicsNode* node = m_view->GetBubbleGraphics(_cell)) {
            // The flash passes once: looping, it would hide the landed bubble's colour for good.
            if (Engine::FlashPlayerNode* effect = node->PlayFlashAnimation(kNoMatchEffect, true)) {
                effect->Play(Engine::kFlashOnce, 0, 0.0f);
                effect->SetSpeed(kNoMatchEffectSpeed);
            }
        }
    }
    PlayCentreAnimation(kCentreOnNoMatch);
}

void PuzzleBoardManager::PlayCentreAnimation(int32_t _group)
{
    // GetForecastBubble gives null on a board that does not rotate, so callers can ask for the
    // centre animation without checking the board type first.
    if (BubbleGraphicsNode* centre = GetForecastBubble())
        centre->PlaySpecialAnimation(_group);
}

void PuzzleBoardManager::OnBoardChange(const BubbleType& _type, Cell _cell, int32_t _value, int32_t _colour)
{
    m_owner->OnBoardChange(_type, _cell, _value, _colour);
}

void PuzzleBoardManager::OnAreaCellHit(Cell _cell, Cell _centre, int32_t _distance)
{
    m_owner->OnAreaCellHit(_cell, _centre, _distance);
}

void PuzzleBoardManager::PlayBubblePopEffect(const Engine::Vec2& _position, const BubbleType& _type)
{
    m_owner->PlayBubblePopEffect(_position, _type);
}

void PuzzleBoardManager::OnBubblesDropped(int32_t _count, const Engine::Vec2& _position)
{
    m_owner->OnBubblesDropped(_count, _position);
}

void PuzzleBoardManager::OnForecastingChanged()
{
    m_owner->OnForecastingChanged();
}

void PuzzleBoardManager::OnBossCellFound(Cell _cell)
{
    m_owner->OnBossCellFound(_cell);
}

void PuzzleBoardManager::OnBubbleStruck(ActorPackBubble* _bubble, Cell _cell, float _strength)
{
    m_owner->OnBubbleStruck(_bubble, _cell, _strength);
}

void PuzzleBoardManager::OnLinkedBubbleRemoved(ActorPackBubble* _bubble)
{
    m_owner->OnLinkedBubbleRemoved(_bubble);
}

int32_t PuzzleBoardManager::GetObjectiveType()
{
    return m_owner->GetObjectiveType();
}

// The owner knows this event under another name, OnCollectiblePopped; follow that method to see
// the reaction.
void PuzzleBoardManager::OnCoreHit(Cell _cell, int32_t _kind)
{
    m_owner->OnCollectiblePopped(_cell, _kind);
}

void PuzzleBoardManager::OnTimeBonus(Cell _cell, int32_t _step)
{
    m_owner->OnTimeBonus(_cell, _step);
}

void PuzzleBoardManager::OnConversionLaunched(ActorPackBubble* _source, const BubbleType& _type, Cell _sourceCell,
                                              Cell _target, uint32_t _delay)
{
    m_owner->OnConversionLaunched(_source, _type, _sourceCell, _target, _delay);
}

PhysicsWorld* PuzzleBoardManager::GetPhysicsWorld()
{
    return m_owner->GetPhysicsWorld();
}

int32_t PuzzleBoardManager::GetNextForecastPage()
{
    return m_owner->GetNextForecastPage();
}

void PuzzleBoardManager::OnBlastCentre(const Engine::Vec2& _position, const BubbleType& _type, uint32_t _effectId)
{
    m_owner->OnBlastCentre(_position, _type, _effectId);
}

// Nothing is released here: the owner only receives the flag as the board's idle state.
void PuzzleBoardManager::ReleaseHeld(bool _idle)
{
    m_owner->SetBoardIdle(_idle);
}

// The answer depends solely on the owner's anger meter, not on anything the board holds.
bool PuzzleBoardManager::WantsHeldRelease()
{
    return m_owner->IsAngerMeterCharged();
}

// Effects and pulses.

void PuzzleBoardManager::PlayCellAnimation(uint32_t _assetId, Cell _cell, uint32_t _delay)
{
    m_view->PlayAssetAt(_assetId, _cell, _delay);
}

void PuzzleBoardManager::PlayPopNode(const BubbleType& _type, Cell _cell, uint32_t _delay)
{
    m_view->PlayBubblePop(_type, _cell, _delay);
}

void PuzzleBoardManager::ShiftPulsesUp(int32_t _rows)
{
    // The row count is only a threshold: 2 and 5 both move the view's contents by a single cell,
    // while 0 and 1 leave them in place. ShiftPulsesDown mirrors this.
    if (_rows >= 2)
        m_view->ShiftContents(Cell(0, -1));
}

void PuzzleBoardManager::ShiftPulsesDown(int32_t _rows)
{
    if (_rows >= 2)
        m_view->ShiftContents(Cell(0, 1));
}

void PuzzleBoardManager::PlayCellEffect(uint32_t _assetId, Cell _cell, int32_t _colour, uint32_t _delay,
                                        int32_t _soundId)
{
    m_view->PlaySplat(_assetId, _cell, _colour, _delay, _soundId);
}

void PuzzleBoardManager::OnDirectionChanged(Cell _cell, int32_t _direction)
{
    m_view->ChangeSpinFruitDirection(_cell, _direction);
}

void PuzzleBoardManager::PulseCountdown(Cell _cell, uint32_t _period, uint32_t _randomGap, float _fromScale,
                                        float _toScale)
{
    // The view learns only whether there is a random gap, not its length, so gaps of 1 and 500
    // have the same effect.
    m_view->AddPulse(_cell, _period, _randomGap != 0, _fromScale, _toScale);
}

void PuzzleBoardManager::UpdateCountdownPulse(Cell _cell, uint32_t _period, float _fromScale, float _toScale)
{
    m_view->RestartPulse(_cell, _period, _fromScale, _toScale);
}

void PuzzleBoardManager::StopPulse(Cell _cell)
{
    m_view->RemovePulse(_cell);
}

void PuzzleBoardManager::SquashPack(Cell _cell, int32_t _radius, float _amplitude)
{
    m_squidgyPackManager->OnPackSquash(_cell, _radius, _amplitude);
}

void PuzzleBoardManager::PlayCollectEffectA(ActorPackBubble* _bubble, uint32_t _delay)
{
    PlayCollectEffect(_bubble, kCollectEffectA, _delay);
    // The owner is told even when the view returned no node, so its reaction does not depend on
    // the effect being shown. Effect B works the same way.
    m_owner->OnCollectEffectA(_bubble, _delay);
}

void PuzzleBoardManager::PlayCollectEffectB(ActorPackBubble* _bubble, uint32_t _delay)
{
    PlayCollectEffect(_bubble, kCollectEffectB, _delay);
    m_owner->OnCollectEffectB(_bubble, _delay);
}

// Plays the effect at the bubble's own cell and returns its node, or null when the view gives
// none.
Engine::FlashPlayerNode* PuzzleBoardManager::PlayCollectEffect(ActorPackBubble* _bubble, uint32_t _assetId,
                                                               uint32_t _delay)
{
    Engine::FlashPlayerNode* node = m_view->PlayCellAnimation(_bubble->m_cell, _assetId, _delay);
    if (node != nullptr) {
        node->SetScale(0.5f);
        // A draw of 0 gives speed 1.25 and a draw of 25 gives 1.5, so effects started together do
        // not run in lockstep.
        node->SetSpeed(float(Engine::CosmeticRandomRange(0, 50) + 125) / 100.0f);
    }
    return node;
}

// Plays the board's own reaction for the kinds listed and then always informs the owner, also for
// kinds that have no effect here.
void PuzzleBoardManager::OnSpecialBubbleTriggered(ActorPackBubble* _bubble, int32_t _data)
{
    const Cell cell = _bubble->m_cell;
    const BubbleType& type = _bubble->GetType();
    switch (type.kind) {
    case 11:
    case 53:
        m_view->PlayRowFlash(cell, type.kind);
        // Scrolling is switched off in the model as the row flash starts; EnableScroll, which the
        // view calls back, switches it on again.
        m_model->SetScrollEnabled(false);
        break;
    case 37: m_view->PlaySplash(cell, _data); break;
    case 44:
        // There is no break after a match: a bubble with flags 0x40000 and 0x200000 plays two
        // effects, at pi and at 0.
        for (const LavaTrigger& trigger : kLavaTriggers) {
            if ((type.flags & trigger.bit) != 0)
                m_view->PlayLavaTrigger(cell, trigger.angle);
        }
        break;
    case 55:
        m_view->PlayCellAnimation(cell, kKind55Effect, 0);
        // Calls the model's squash callback directly, with radius 10 and amplitude 0.1, so the
        // pack reacts as it would to a squash reported by the model.
        SquashPack(cell, 10, 0.1f);
        break;
    case 64: m_view->AttachOverlay(cell); break;
    default: break;
    }
    m_owner->OnSpecialBubbleTriggered(_bubble, _data);
}

void PuzzleBoardManager::OnBubbleSet(ActorPackBubble* _bubble)
{
    if (_bubble->GetType().kind == 45)
        m_view->PlayParticles(_bubble->m_cell, kBubbleSetParticles, kBubbleSetParticleScale);
    // Reached for every kind; only kind 45 adds particles first.
    m_owner->OnBubbleSet(_bubble);
}

// Hovering blockers.

void PuzzleBoardManager::OnCoveredCellHit(Cell _cell)
{
    // The forecaster's row shift changes as rows move, so it is read anew for each call instead of
    // being stored. The hit, the cover test, the destruction and the lookup in this section all
    // pass it, and so agree on which blocker belongs to a cell.
    m_hoveringBlockerManager->HitAt(_cell, m_model->GetForecaster().GetRowShift());
}

bool PuzzleBoardManager::IsCoveredByBlocker(Cell _cell)
{
    return m_hoveringBlockerManager->IsBlockerAt(_cell, m_model->GetForecaster().GetRowShift());
}

void PuzzleBoardManager::GetHoveringBlockerCells(Engine::Array<Cell>& _cells)
{
    m_hoveringBlockerManager->CollectVisibleCells(_cells);
}

void PuzzleBoardManager::OnCellCleared(Cell _cell, uint32_t _delay)
{
    // The delay turns from unsigned to signed here, so it must stay within the range of int32_t.
    m_hoveringBlockerManager->DestroyAt(_cell, m_model->GetForecaster().GetRowShift(), int32_t(_delay));
}

HoveringBlocker* PuzzleBoardManager::GetHoveringBlockerAt(Cell _cell)
{
    return m_hoveringBlockerManager->GetBlockerAt(_cell, m_model->GetForecaster().GetRowShift());
}

// Cells and geometry.

Engine::Vec2 PuzzleBoardManager::GetCellPosition(Cell _cell, bool _rotated)
{
    // With _rotated false this is the place where the cell's collider is put; with true it is
    // where the cell's picture belongs.
    return m_geometry->GridToWorld(_cell, _rotated);
}

PuzzleBoardManager::Cell PuzzleBoardManager::WorldToCell(const Engine::Vec2& _position)
{
    return m_geometry->WorldToGrid(_position);
}

bool PuzzleBoardManager::IsCellOnScreen(Cell _cell)
{
    // Uses the rotated centre, so turning the board can move a cell on or off the screen. The
    // bounds are inclusive: a centre at x 16 counts as on screen, one at 15.9 does not.
    const Engine::Vec2 p = m_geometry->GridToWorld(_cell, true);
    return p.x >= kScreenLeft && p.x <= kScreenRight && p.y >= kScreenTop && p.y <= kScreenBottom;
}

void PuzzleBoardManager::AddDirectedLineBubble(ActorPackBubble* _bubble)
{
    m_model->AddDirectedLine(_bubble);
}

// The shot's landing and the queue.

void PuzzleBoardManager::OnShotAttached(Cell _cell, Cell /*_targetCell*/, const Engine::Vec2& _cellCentre,
                                        const Engine::Vec2& _direction, float _shotValue)
{
    // The direction is turned back into the board's unrotated frame before the pack's squash
    // receives it. The strength is a fifth of the shot value: 10 becomes 2.
    m_squidgyPackManager->OnPackHit(_cell, m_geometry->UnrotateVector(_direction), m_model->GetFirstLiveRow(),
                                    _shotValue * 0.2f);
    if (!m_rotating)
        return;
    // The spin takes the direction as it came, not the unrotated one used above. The returned
    // impulse is signed, hence the test against both limits.
    const float impulse = m_rotationLink->ApplyShotSpin(_cellCentre, _direction, _shotValue);
    if (impulse > kHardSpinImpulse || impulse < -kHardSpinImpulse)
        PlayCentreAnimation(kCentreOnHardSpin);
}

PuzzleBoardManager::BubbleType PuzzleBoardManager::GetCurrentShotType()
{
    // This is the queue's next entry, not the one GetCurrentEntry returns, despite the method's
    // name.
    return m_shotQueue->PeekNextEntry();
}

int32_t PuzzleBoardManager::GetCurrentColour()
{
    // Comes from the queue's random colour, not from the entry about to be shot; GetTransformValue
    // below uses the separate board colour source.
    return m_shotQueue->GetRandomColour();
}

int32_t PuzzleBoardManager::GetTransformValue()
{
    return m_shotQueue->GetBoardRandomColour();
}

bool PuzzleBoardManager::RefreshShotQueue()
{
    // Goes through the manager's own method and not straight to the queue, because that one also
    // tells the owner when an entry changed.
    return RefreshForBoard();
}

BubbleLogic* PuzzleBoardManager::GetBubbleLogic()
{
    // The manager keeps ownership; the pointer must not be deleted or used after the manager is
    // gone.
    return m_bubbleLogic.get();
}

PuzzleBoardManager::Cell PuzzleBoardManager::WorldToGrid(const Engine::Vec2& _pixel) const
{
    return m_geometry->WorldToGrid(_pixel);
}

Engine::Vec2 PuzzleBoardManager::GridToWorld(Cell _cell) const
{
    // Falling bubbles get the rotated place, so their cell positions match the pictures on a
    // turned board.
    return m_geometry->GridToWorld(_cell, true);
}

void PuzzleBoardManager::OnFallingBubbleRemoved(const BubbleType& _type, ActorBucket* _lastBucket)
{
    // The bucket is passed on as a plain actor, a conversion that needs the full ActorBucket type
    // and so its header; null stays null and keeps its meaning of a fall off the screen.
    OnFallingBubbleLanded(_type, _lastBucket);
}

} // namespace Kelvane::Fizzgrove
