/*
 * Turns what a flying shot or a falling bubble touches into board changes, score, sounds and
 * effects. Shot callbacks mark a shot finished where its flight ends and append a PackHitEvent to
 * m_packHitEvents. ProcessPackHitEvents later hands the events to the board manager and lowers
 * m_shotsInFlight for those that end a shot. The finished flag must be tested before a shot is
 * ended, because one extra ending event would lower that count again. Power shots stay unfinished
 * through several touches and keep a list of the cells they have hit. Bucket, collection and split
 * callbacks for falling bubbles bypass the queue and act at once.
 */
#include "source/game/Game.h"

#include "engine/Core/Math.h"
#include "source/SpecialEvent/EventService.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/HexGridMath.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/PuzzleBoardExplosionData.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/Score.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/FallingBubbleSplitter.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/BucketModel.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/Characters/PigPack.h"
#include "source/game/base/ActorSimulation.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/LevelHud.h"

#include <algorithm>
#include <cmath>

// Shot contacts and the hit queue: the shot and falling-bubble callbacks and the queued hits the board applies.

namespace Kelvane::Fizzgrove {

namespace {

// The bursts where a plain shot touches the board, and where a shot of kind 40, 62 or 63 ends.
struct Burst {
    int32_t count;
    int32_t delayMs;
    float size;
};
// Bigger bursts start later, so the touch effect grows from 4 particles at once to 16 after 600
// ms.
constexpr Burst kTouchBursts[] = {{4, 0, 30.0f}, {8, 200, 30.0f}, {12, 400, 30.0f}, {16, 600, 30.0f}};
constexpr int32_t kTouchBurstLifeMs = 450;
constexpr float kTouchBurstScale = 0.5f;
constexpr Burst kEndBursts[] = {{12, 0, 7.5f}, {10, 100, 5.0f}, {8, 200, 2.5f}};
constexpr int32_t kEndBurstLifeMs = 500;

// How far above a bucket its caught score rises, by the bucket's size (slot 0 to 2).
constexpr float kCaughtPopupRise[] = {170.0f, 160.0f, 150.0f};

using Engine::Vec2;

// These values go into PackHitEvent::type and pick the branch in ProcessPackHitEvent. Types 0 to 2
// carry the full cell and flight data from MakeHitEvent, while 3 and 4 come from BareEvent.
constexpr int32_t kHitTouched = 0;
constexpr int32_t kHitTouchedKind8 = 1;
constexpr int32_t kHitAttachAtTop = 2;
constexpr int32_t kHitCannotAttach = 3;
constexpr int32_t kHitFinished = 4;

// How many distinct cells a power shot may burn before it ends.
constexpr int32_t kKind6BurnLimit = 8;
constexpr int32_t kPowerBurnLimit = 4;
constexpr int32_t kSuperFireballBurnLimit = 6;
// A fireball ends at this wall bounce.
constexpr int32_t kFireballLastBounce = 3;
constexpr int32_t kSuperFireballRadius = 2;

using Effects = ParticleEffectLibrary;

constexpr int32_t kSoundFireballExplode = 135;
constexpr int32_t kSoundPowerShotEnd = 227;

constexpr int32_t kProfileStatBounces = 11;
constexpr int32_t kDailyStatBounces = 41;
constexpr int32_t kStatCollectionBubbles = 49;
constexpr int32_t kStatWantedPigs = 55;
constexpr float kPigFlightFullTurn = 2.0f * Engine::Math::kPi;
constexpr int32_t kBigCatchPoints = 2000;
// Pixels a resting bubble may reach past a wall: the board's edge columns touch it exactly.
constexpr float kWallSlack = 2.0f;


bool IsFireball(int32_t _kind)
{
    return _kind == 6 || _kind == 7;
}

// Tests which event is the current one, whereas IsSuperFireballEventRunning asks the service
// whether the named event runs. This test decides the final explosion and the other one the burn
// limit. Without an event service both answer false.
bool IsSuperFireballCurrent()
{
    EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    return event && event->GetEventType() == "Super_Fireball";
}

bool IsSuperFireballEventRunning()
{
    EventService* events = EventService::Find();
    return events != nullptr && events->IsEventRunning("Super_Fireball");
}

// A shot stopped above the first row can map to a negative row. Such a cell moves down to row 0 in
// the same column, so (5, -1) becomes (5, 0).
PositionTemplate<short> RowAtLeastZero(PositionTemplate<short> _cell)
{
    _cell.y = std::max<short>(_cell.y, 0);
    return _cell;
}

// Types 3 and 4 carry only the flag and the bubble.
PackHitEvent BareEvent(int32_t _type, bool _playerFlag, const BubbleBase::BubbleType& _bubble)
{
    PackHitEvent event;
    event.type = _type;
    event.playerFlag = _playerFlag;
    event.bubbleType = _bubble;
    return event;
}

// The bubble of _cell lies wholly between the walls: the board's outer columns reach past them on
// alternate rows, and a shot resting against a wall is nearer such a cell than the one inside.
bool IsBetweenWalls(const BoardGeometry& _geometry, float _rightWall, PositionTemplate<short> _cell)
{
    const float half = float(_geometry.GetGrid().GetCellWidth()) / 2.0f;
    const float x = _geometry.GridToWorld(_cell, true).x;
    return x - half >= -kWallSlack && x + half <= _rightWall + kWallSlack;
}

} // namespace

bool Game::IsCellFreeAt(const Vec2& _pixels)
{
    return !m_boardManager->IsCellOccupiedAt(_pixels);
}

bool Game::CanAttachAt(ActorShot* _shot)
{
    return m_boardManager->CanAttachAt(_shot->GetVisualPosition());
}

// Ends a power shot in a fixed order: the optional explosion on the board, the queued finish
// event, the effect, then the finished flag. It does not test the flag itself, so callers must do
// that first.
void Game::EndPowerShot(ActorShot* _shot)
{
    const BubbleType& bubble = _shot->GetBubble();
    if (bubble.kind == 7 && IsSuperFireballCurrent()) {
        // The explosion is centred on the shot's landing cell, not on the cell under its present
        // position. It goes to the board model at once, ahead of the finish event, which waits in
        // the queue.
        const Cell last = Cell::Unpack(uint32_t(_shot->GetLandingCell()));
        m_boardManager->GetModel().Explode(PuzzleBoardExplosionData(last, bubble, kSuperFireballRadius, 0), true);
    }
    m_packHitEvents.Add(BareEvent(kHitFinished, _shot->IsCounted(), bubble));
    PlayPowerShotEndEffect(_shot);
    // An ended shot queues nothing more: a second end would resolve it twice.
    _shot->Finish();
}

// Takes a snapshot of the shot, so the event can be resolved after the shot has moved on. A shot
// without a model or a view reports speed 0 or 0 bounces.
PackHitEvent Game::MakeHitEvent(ActorShot* _shot, int32_t _type, Cell _target, Cell _touched) const
{
    PackHitEvent event;
    event.type = _type;
    event.shotValue = _shot->GetModel() != nullptr ? _shot->GetModel()->GetSpeed() : 0.0f;
    event.bounces = _shot->GetShotView() != nullptr ? _shot->GetShotView()->GetBounceCount() : 0;
    event.playerFlag = _shot->IsCounted();
    event.targetCell = _target;
    event.shotCell = Cell::Unpack(uint32_t(_shot->GetLandingCell()));
    event.touchedCell = _touched;
    // The centre belongs to shotCell, not to the target. Code that changes shotCell afterwards
    // must work it out again, as OnShotLanded does.
    event.cellCentre = m_boardGeometry->GridToWorld(event.shotCell, true);
    event.direction = _shot->GetFlightDirection();
    event.bubbleType = _shot->GetBubble();
    return event;
}

// A plain shot is finished here and either asks to attach or is landed by the board at once. A
// power shot cannot attach and just ends. Finishing before queueing keeps a further contact from
// adding a second ending event.
void Game::OnShotLanded(ActorShot* _shot, IActor*, bool _attach)
{
    if (_shot->IsFinished())
        return;
    if (BubbleBase::IsPowerShotKind(_shot->GetBubble())) {
        EndPowerShot(_shot);
        return;
    }
    _shot->Finish();
    PackHitEvent event = MakeHitEvent(_shot, kHitAttachAtTop, m_boardGeometry->WorldToGrid(_shot->GetVisualPosition()),
                                      Cell());
    if (_attach) {
        // The target comes from the shot's position and shotCell from its landing cell, so each is
        // clamped separately. The centre then follows the clamped shotCell, or the bubble would be
        // placed by the old row.
        event.targetCell = RowAtLeastZero(event.targetCell);
        event.shotCell = RowAtLeastZero(event.shotCell);
        event.cellCentre = m_boardGeometry->GridToWorld(event.shotCell, true);
        m_packHitEvents.Add(event);
        return;
    }
    BubbleType landed = _shot->GetBubble();
    // The board gets the centre with its row unclamped. The queued event then has only the shot's
    // end and its missing match left to settle.
    m_boardManager->LandShotAtTop(landed, event.cellCentre);
    m_packHitEvents.Add(BareEvent(kHitCannotAttach, _shot->IsCounted(), landed));
}

bool Game::OnShotBounced(ActorShot* _shot, IActor*)
{
    AudioManager::GetInstance().PlaySound(Game::GetBounceSound(_shot->GetBubble()));
    _shot->GetShotView()->AddBounce();
    return true;
}

bool Game::OnShotHitWall(ActorShot* _shot, ActorWall*)
{
    // The bounce is counted before the test, so a fireball ends on its third bounce and not its
    // fourth. OnShotBounced adds to the same count without testing it, so those bounces bring the
    // end closer too. The sound and the bounce statistics still follow for the hit that ends the
    // shot.
    _shot->GetShotView()->AddBounce();
    if (IsFireball(_shot->GetBubble().kind) && _shot->GetShotView()->GetBounceCount() >= kFireballLastBounce &&
        !_shot->IsFinished())
        EndPowerShot(_shot);
    AudioManager::GetInstance().PlaySound(Game::GetBounceSound(_shot->GetBubble()));
    TQNPlayer& player = Player();
    player.IncrementStat(kProfileStatBounces, 1);
    player.AddDailyStat(DailyChallengesSaveData::eChallenge(kDailyStatBounces), 1);
    return true;
}

// A plain shot ends at the first bubble that is not of kind 8. A power shot queues a hit for each
// new cell until its burn limit or its cell list runs out. Further contacts of a finished shot
// play the sound and change nothing else.
bool Game::OnShotHitBubble(ActorShot* _shot, ActorPackBubble* _bubble, const b2Vec2*, const b2Vec2*)
{
    const BubbleType& shotType = _shot->GetBubble();
    AudioManager::GetInstance().PlaySound(Game::GetHitSound(shotType));
    if (_shot->IsFinished())
        return true;
    const Cell touched = _bubble->m_cell;
    const bool touchedKind8 = _bubble->GetType().kind == 8;

    if (!BubbleBase::IsPowerShotKind(shotType)) {
        // Kind 8 does not stop a plain shot: it stays unfinished and can queue another hit later.
        // The event type makes ProcessPackHitEvent keep it in the in-flight count.
        if (touchedKind8) {
            m_packHitEvents.Add(MakeHitEvent(_shot, kHitTouchedKind8, touched, touched));
            return false;
        }
        _shot->Finish();
        m_packHitEvents.Add(MakeHitEvent(_shot, kHitTouched, touched, touched));
        const BubbleType& payload = _shot->GetShotView()->GetLaunchedType();
        const uint32_t effect = BubbleArt::GetShotParticleTexture(payload);
        // A texture of 0 means there is nothing to draw. Kinds 40, 62 and 63 are left out here,
        // and PlayPowerShotEndEffect gives them their own bursts.
        if (m_particles != nullptr && effect != 0 && !BubbleBase::IsKind40Or62Or63(payload) && payload.kind != 48) {
            const Vec2 centre = m_boardGeometry->GridToWorld(touched, true);
            for (const Burst& burst : kTouchBursts)
                m_particles->AddFirework(nullptr, centre, effect, burst.count, kTouchBurstLifeMs, burst.delayMs,
                                         burst.size, kTouchBurstScale);
        }
        if (m_characterManager != nullptr)
            m_characterManager->RequestAnimation(13, 3);
        return true;
    }

    // Kind 8 cells are queued before RecordTouchedCell, so they use up none of the burn limit and
    // the same cell can be queued again.
    if (touchedKind8) {
        m_packHitEvents.Add(MakeHitEvent(_shot, kHitTouchedKind8, touched, touched));
        return true;
    }
    if (!RecordTouchedCell(_shot, touched)) {
        // Burnt before, or no room left: a full list ends the shot as the burn limit does.
        if (_shot->GetHitCellCount() >= ActorShot::kMaxHitCells)
            EndPowerShot(_shot);
        return true;
    }
    // The running event comes first and sets 6 for power shots of any kind, which lowers the limit
    // of kind 6 from 8. Without the event, kind 6 gets 8 and the others get 4.
    const int32_t limit = IsSuperFireballEventRunning() ? kSuperFireballBurnLimit
                          : shotType.kind == 6     ? kKind6BurnLimit
                                                   : kPowerBurnLimit;
    // The new cell is already in the count. With a limit of 4, four cells queue hits, and the
    // fifth ends the shot without queueing a hit of its own.
    if (_shot->GetHitCellCount() > limit) {
        EndPowerShot(_shot);
        return true;
    }
    m_packHitEvents.Add(MakeHitEvent(_shot, kHitTouched, touched, touched));
    return true;
}

// Ends a shot that neither landed nor struck anything that finished it. The event carries the
// empty bubble instead of the shot's own, so ProcessPackHitEvent judges by that whether to report
// a shot without a match.
void Game::OnShotDone(ActorShot* _shot)
{
    if (_shot->IsFinished())
        return;
    _shot->Finish();
    PlayBubblePopEffect(_shot->GetVisualPosition(), _shot->GetShotView()->GetLaunchedType());
    m_packHitEvents.Add(BareEvent(kHitFinished, _shot->IsCounted(), BubbleBase::kEmptyType));
}

// The board is told directly, with nothing queued and the shot left unfinished, so its flight can
// go on.
void Game::OnShotDeflected(ActorShot* _shot, ActorPackBubble* _bubble)
{
    const Vec2 centre = _shot->GetVisualPosition();
    m_boardManager->OnShotTouchedPackBubble(_bubble->m_cell, m_boardGeometry->WorldToGrid(centre), centre,
                                            _shot->GetFlightDirection(), _shot->GetModel()->GetSpeed());
}

// The packed cell is written even when the result is false; it is then the cell at the end of the
// segment, so callers must check the result.
bool Game::FindFreeCellOnSegment(const Vec2& _fromPixels, const Vec2& _toPixels, int32_t* _cell)
{
    Cell found;
    const bool free = FindFreeCellAlong(_fromPixels, _toPixels, found);
    *_cell = int32_t(found.Pack());
    return free;
}

// Open means empty and within the walls. The right wall is the ceiling's width, or the view's
// width while there is no ceiling.
bool Game::IsOpenCell(Cell _cell)
{
    const float rightWall = m_ceiling != nullptr ? m_ceiling->GetWidth() : m_viewSize.x;
    return IsBetweenWalls(*m_boardGeometry, rightWall, _cell) && !m_boardManager->IsCellOccupied(_cell);
}

// Finds the first open cell from _from towards _to. The start cell was tested first, so the walk
// over the traced cells begins at step 1. If none is open, _cell becomes the end cell and the
// result is that cell's own test.
bool Game::FindFreeCellAlong(const Vec2& _from, const Vec2& _to, Cell& _cell)
{
    _cell = m_boardGeometry->WorldToGrid(_from);
    if (IsOpenCell(_cell))
        return true;
    const Engine::Array<HexTraceStep> steps = m_hexGridMath->TraceCells(_from, _to - _from);
    for (uint32_t i = 1; i < steps.GetCount(); ++i) {
        if (IsOpenCell(steps[i].cell)) {
            _cell = steps[i].cell;
            return true;
        }
    }
    _cell = m_boardGeometry->WorldToGrid(_to);
    return IsOpenCell(_cell);
}

bool Game::GetAimCell(const Vec2& _from, const Vec2& _to, Cell& _cell)
{
    Cell found;
    FindFreeCellAlong(_from, _to, found);
    const Cell at = m_boardGeometry->WorldToGrid(_from);
    // _cell keeps its old value when the start cell is not open.
    if (!IsOpenCell(at))
        return false;
    _cell = at;
    return true;
}

void Game::OnShotHitPiece(ActorShot* _shot, ActorPackBubble* _bubble, const b2Vec2* _point, const b2Vec2*)
{
    // The contact point is in physics units and must be converted to screen pixels. Without one,
    // the shot's own position stands in.
    const Vec2 contact = _point != nullptr ? GetPhysicsWorld()->WorldToScreen(*_point) : _shot->GetVisualPosition();
    // The effect runs before the board hears of the hit, because it reads the bubble's level and
    // the occupied linked cells as they were at the contact.
    PlayBlockerHitEffect(_bubble, contact);
    const Vec2 centre = _shot->GetVisualPosition();
    const bool multiHit = BubbleBase::IsKind21Or22(_bubble->GetType());
    m_boardManager->OnShotHitsMultiHitBubble(_bubble->m_cell, m_boardGeometry->WorldToGrid(centre), centre,
                                             _shot->GetFlightDirection(), multiHit, _shot->GetModel()->GetSpeed());
    if (multiHit)
        m_boardManager->PlayHitWave(_bubble->m_cell, 1, 200, 1.0f, 1.1f);
}

bool Game::IsSpinLevel()
{
    return IsRotatingBoard();
}

int32_t Game::GetBoardMode()
{
    return GetTopRowIndicator();
}

bool Game::IsRotatingBoard()
{
    return GetObjectiveType() == PuzzleBoardManager::kRotatingObjective;
}

// Besides the sound and particles, this wears the piece down by lowering m_level, so calling it
// twice for one hit would wear it twice. The flags are tested in order and the first match
// decides; a bubble with none of them is left alone.
void Game::PlayBlockerHitEffect(ActorPackBubble* _bubble, const Vec2& _position)
{
    const BubbleType& type = _bubble->GetType();
    int32_t sound = 0;
    uint32_t burst = 0;
    float scale = 1.0f;
    float radius = 40.0f;
    float wear = 0.0f;
    if (BubbleBase::HasFlags(type, 0x10000)) {
        sound = BubbleBase::IsKindRange23To31(type) ? 294 : 306;
        burst = Effects::kBurstPiece10000;
        scale = 0.5f;
    } else if (BubbleBase::HasFlags(type, 0x8000)) {
        wear = 0.5f;
        // Looks ahead at the level after this hit to pick the sound. From level 1.0, the first hit
        // leaves 0.5 and plays 296; the second leaves 0 and plays 292.
        sound = _bubble->m_level - wear > 0.0f ? 296 : 292;
        burst = Effects::kBurstPiece8000;
        scale = 1.4f;
    } else if (BubbleBase::HasFlags(type, 0x4000)) {
        wear = 1.0f;
        sound = 293;
        burst = Effects::kBurstPiece4000;
        radius = 180.0f;
    } else {
        return;
    }
    AudioManager::GetInstance().PlaySound(sound);
    _bubble->m_level = std::max(_bubble->m_level - wear, 0.0f);
    // A piece with level left ends here. It shatters at the contact point only for kinds 23 to 31,
    // and no destroyed block is counted.
    if (_bubble->m_level > 0.0f) {
        if (BubbleBase::IsKindRange23To31(type) && m_particles != nullptr)
            m_particles->AddShatter(_position, burst, radius, scale);
        return;
    }
    if (m_particles != nullptr) {
        // Link offsets are relative to the piece's own cell, so (4, 2) with offset (1, 0) gives
        // (5, 2). Linked cells that are already empty get no burst, while the piece's own cell
        // gets one without that test.
        for (uint32_t i = 0; i < _bubble->m_linkOffsets.GetCount(); ++i) {
            const Cell cell(short(_bubble->m_cell.x + _bubble->m_linkOffsets[i].x),
                            short(_bubble->m_cell.y + _bubble->m_linkOffsets[i].y));
            if (m_boardManager->IsCellOccupied(cell))
                m_particles->AddShatter(m_boardGeometry->GridToWorld(cell, true), burst, radius, scale);
        }
        m_particles->AddShatter(m_boardGeometry->GridToWorld(_bubble->m_cell, true), burst, radius, scale);
    }
    // One call covers the whole piece, however many linked cells it has.
    Player().OnBlockDestroyed();
}

void Game::PlayPowerShotEndEffect(ActorShot* _shot)
{
    const BubbleType& type = _shot->GetBubble();
    const Vec2 position = _shot->GetVisualPosition();
    AudioManager& audio = AudioManager::GetInstance();
    if (IsFireball(type.kind)) {
        audio.PlaySound(kSoundFireballExplode);
        OnBlastCentre(position, type, type.kind == 7 ? Effects::kSuperFireballBlast : Effects::kFireballBlast);
        PlayBubblePopEffect(position, type);
    } else if (BubbleBase::IsKind40Or62Or63(type)) {
        audio.PlaySound(kSoundPowerShotEnd);
        if (m_particles != nullptr) {
            for (const Burst& burst : kEndBursts)
                m_particles->AddFirework(nullptr, position, BubbleArt::GetShotParticleTexture(type), burst.count,
                                         kEndBurstLifeMs, burst.delayMs, burst.size, 1.0f);
        }
        PlayBubblePopEffect(position, type);
    }
}

// False means either that the cell was burnt before or that it could not be added. OnShotHitBubble
// tells the two apart by the size of the list.
bool Game::RecordTouchedCell(ActorShot* _shot, Cell _cell)
{
    const int32_t packed = int32_t(_cell.Pack());
    const int32_t* cells = _shot->GetHitCells();
    if (std::find(cells, cells + _shot->GetHitCellCount(), packed) != cells + _shot->GetHitCellCount())
        return false;
    return _shot->AddHitCell(packed);
}

// Returns true when the event ends a shot in flight. A plain shot ends unless the board sets
// acted. A power shot's touches return false, and its kHitFinished event returns true.
bool Game::ProcessPackHitEvent(const PackHitEvent& _event)
{
    bool acted = false;
    const bool powerShot = BubbleBase::IsPowerShotKind(_event.bubbleType);
    switch (_event.type) {
    case kHitTouched:
        m_boardManager->ProcessHit(_event, acted);
        break;
    case kHitTouchedKind8:
        m_boardManager->ProcessHit(_event, acted);
        // Set whatever the board reports, so that passing through a kind 8 bubble never counts as
        // the end of the shot.
        acted = true;
        break;
    case kHitAttachAtTop:
        // The ordinary hit is the fallback when the board refuses to attach. After a successful
        // attach acted stays false, so a plain shot counts as ended.
        if (!m_boardManager->TryAttachShot(_event))
            m_boardManager->ProcessHit(_event, acted);
        break;
    case kHitCannotAttach:
        m_boardManager->OnUnattachedShot(_event);
        OnShotWithoutMatch(true);
        break;
    case kHitFinished:
        // A power shot that ends is not reported as a shot without a match.
        if (!powerShot)
            OnShotWithoutMatch(true);
        return true;
    default:
        break;
    }
    return !acted && !powerShot;
}

bool Game::ProcessPackHitEvents()
{
    // Hits queued while these resolve wait for the next frame.
    const uint32_t count = m_packHitEvents.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        // Copied, because resolving can append to the array and move its storage under a
        // reference.
        const PackHitEvent event = m_packHitEvents[i];
        if (ProcessPackHitEvent(event))
            --m_shotsInFlight;
    }
    // Removes just the events handled here. If 3 were queued and a fourth arrived meanwhile, the
    // fourth becomes the first of the next pass. The result is also true when nothing was queued
    // and no shot is in flight.
    m_packHitEvents.RemoveRange(0, count);
    return m_shotsInFlight == 0;
}

void Game::ResolveBossLevelHits()
{
    // The boss's shots resolve at once; the player's wait for the frame's pass.
    Engine::Array<PackHitEvent> resolved;
    // The count is read again on each turn, so uncounted hits added while resolving are handled in
    // this pass too. Removal waits until the loop is over, which keeps the indexes steady. The
    // result of ProcessPackHitEvent is dropped, so m_shotsInFlight is not lowered here.
    for (uint32_t i = 0; i < m_packHitEvents.GetCount(); ++i) {
        if (!m_packHitEvents[i].playerFlag) {
            const PackHitEvent event = m_packHitEvents[i];
            ProcessPackHitEvent(event);
            resolved.Add(event);
        }
    }
    for (uint32_t i = 0; i < resolved.GetCount(); ++i)
        m_packHitEvents.Remove(resolved[i]);
}

void Game::OnHitBucket(ActorFallingBubble* _bubble, ActorBucket* _bucket)
{
    const int32_t kind = _bubble->GetType().kind;
    // Kind 50 is collected rather than scored: it returns before the points, the pop-up and the
    // big catch count.
    if (kind == 50) {
        m_stats.AddToStat(kStatCollectionBubbles, 1);
        if (m_hud != nullptr)
            m_hud->SetCollectionCount(m_stats.GetStat(kStatCollectionBubbles));
        return;
    }
    const int32_t points = _bucket->GetModel()->GetPointValue();
    // A bucket worth nothing ends here, before the kind 66 count below, so such a catch adds no
    // wanted pig.
    if (points == 0)
        return;
    m_score->Add(uint32_t(points), 1);
    // A bucket still showing its last catch adds to it; otherwise a pop-up rises above it.
    if (!_bucket->AddToScorePopup(points) && m_scoreAnimations != nullptr) {
        // The clamp keeps the index inside the three rises: slot 5 would use entry 2 and rise 150.
        const int32_t slot = std::clamp(_bucket->GetModel()->GetSlot(), 0, 2);
        const Vec2 above = _bucket->GetModel()->GetPosition() - Vec2(0.0f, kCaughtPopupRise[slot]);
        _bucket->AttachScorePopup(m_scoreAnimations->AddCaught(points, above));
    }
    if (points >= kBigCatchPoints)
        ++m_bucketCatchCount;
    if (kind == 66) {
        m_stats.AddToStat(kStatWantedPigs, 1);
        if (m_hud != nullptr)
            m_hud->SetCollectionCount(m_stats.GetStat(kStatWantedPigs));
    }
}

void Game::OnHitPegDragon(ActorFallingBubble*, ActorPegDragon*) {}

void Game::OnDestroyed(const Vec2& _position, const BubbleType& _type, float, float _delay)
{
    PlayBubblePopEffect(_position, _type, _delay);
}

void Game::OnCollected(ActorFallingBubble* _bubble)
{
    const int32_t kind = _bubble->GetType().kind;
    if (kind != 32 && kind != 66)
        return;
    m_stats.AddToStat(GameStats::kPigsPopped, 1);
    Player().CountPoppedPig();
    if (m_collectionAnimations == nullptr)
        return;
    // The pig flies on as it lay, never turning more than once on its way.
    float angle = _bubble->GetSimulation() != nullptr ? _bubble->GetSimulation()->GetAngle() : 0.0f;
    // Whole turns are dropped and the visible pose stays the same: an angle of 7.0 becomes about
    // 0.72.
    if (angle > kPigFlightFullTurn)
        angle = std::fmod(angle, kPigFlightFullTurn);
    m_collectionAnimations->LaunchPig(GetPigIndex(_bubble->GetType()), _bubble->GetVisualPosition(), angle);
}

void Game::OnViewEvent(ActorFallingBubble* _bubble)
{
    if (m_fallingBubbleSplitter == nullptr)
        return;
    // Kinds 3 and 10 are split here; view events of other kinds are ignored.
    switch (_bubble->GetType().kind) {
    case 3: m_fallingBubbleSplitter->SplitKind3(_bubble); break;
    case 10: m_fallingBubbleSplitter->SplitKind10(_bubble); break;
    default: break;
    }
}

} // namespace Kelvane::Fizzgrove
