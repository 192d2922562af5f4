// The effects of special bubbles and special shots, as pack events call them:
// each turns into further pack events whose delays grow with the distance, so
// an effect sweeps outward over the board.
#include "engine/Core/Random.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/BoardEffectRules.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/map/ProgressLogic.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kSpreadKind = 5;
constexpr int32_t kSpreadResultKind = 12;
constexpr int32_t kLavaKind = 44;
constexpr int32_t kLavaResultKind = 45;
constexpr int32_t kColumnBlastKind = 64;
// The row-blast shot, whose pops say so.
constexpr int32_t kRowBlastShotKind = 34;
// A lava bubble a row blast reaches also bursts this much after its reaction.
constexpr uint32_t kLavaBurstAfterMs = 50;
// The first is multiplied by the neighbour's place in the ring; the second is a fixed delay for
// neighbours that react rather than change.
constexpr uint32_t kSpreadStepMs = 50;
constexpr uint32_t kSpreadPairDelayMs = 150;
constexpr int32_t kDamageSound = 330;
constexpr float kDamagePerHit = 0.6f;
constexpr int32_t kLavaReach = 3;
constexpr int32_t kSplashKind = 37;
constexpr int32_t kPackBurstKind = 38;
constexpr int32_t kDirectedLineKind = 65;
constexpr int32_t kRemoteHitKind = 48;
// Paint never replaces these extras; the bubble keeps them and is primed.
constexpr uint64_t kKeptExtras[] = {4096, 256};
constexpr int32_t kSplashRings = 2;
// The directed line: the launch at its cell, then sparks along the line.
constexpr uint32_t kLineLaunchAnimation = 0x65D1A0C3;
constexpr uint32_t kLineSparkEffect = 0xE305011C;
constexpr int32_t kLineSteps = 11;
constexpr uint32_t kLineStepMs = 100;
constexpr int32_t kLineSparkChance = 40;
constexpr int32_t kLineSparkSounds[] = {116, 121};
constexpr int32_t kLineSound = 337;
// Profile and daily statistics counted by activations.
constexpr int32_t kStatRowBlasts = 12;
constexpr int32_t kStatBombs = 13;
constexpr int32_t kStatSplashes = 14;

// The lava's direction bits, in the order they are taken, with the grid's directions.
constexpr struct {
    // Tested against the lava bubble's flags; several bits may be set at once, and each adds its
    // own arm.
    uint64_t bit;
    // Directions 1 and 2 lead to the row above, 5 and 6 to the row below, as in the zigzag of
    // ActivateKind64.
    int32_t direction;
} kLavaDirections[] = {{0x80000, 1}, {0x100000, 5}, {0x400000, 2}, {0x800000, 6}, {0x40000, 3}, {0x200000, 4}};

BubbleBase::BubbleType KindOnly(int32_t _kind)
{
    return BubbleBase::BubbleType{_kind, 0, 0};
}

// The row blast's columns and a remote hit's cells.
uint32_t SixtyPerStep(int32_t _steps)
{
    // Two steps give 120 ms and four give 240 ms. The cast cuts off any fraction instead of
    // rounding.
    return uint32_t(float(_steps) * 0.06f * 1000.0f);
}

uint32_t ColumnBlastDelay(int32_t _rows)
{
    // A blast along the column takes 195 ms per row, so two rows away means 390 ms.
    return uint32_t(float(_rows) * 0.195f * 1000.0f);
}

TQNPlayer& Player()
{
    return *ProgressLogic::GetInstance().GetPlayer();
}

} // namespace

// Turns a code from GetPairInteraction into a queued event for the target: 1 and 6 activate it, 2
// bursts it as a pack and 3 damages it. Other codes do nothing here, so callers must deal with 0,
// 4, 5 and 7 themselves, before or instead of this call. _popWhenDone has no effect on damage.
void PuzzleBoardModel::ApplyPairCode(int32_t _code, ActorPackBubble* _target, const BubbleType& /*_source*/,
                                     uint32_t _delay, bool _popWhenDone)
{
    switch (_code) {
    case 1:
    case 6: m_packEventManager->QueueActivate(_target, false, _popWhenDone, _delay); break;
    case 2:
        m_packEventManager->QueuePackBurst(_target, false, _popWhenDone, _delay, m_listener->GetTransformValue());
        break;
    case 3: m_packEventManager->QueueDamage(_target, _delay); break;
    default: break;
    }
}

void PuzzleBoardModel::SpreadFromBubble(ActorPackBubble* _bubble)
{
    const Cell centre = _bubble->m_cell;
    Cells ring;
    GetCellsInRings(centre, 1, ring);
    uint32_t step = 1;
    for (const Cell cell : ring) {
        if (cell == centre)
            continue;
        // The step advances for each neighbour, even one that ends up unchanged, so changes run
        // 50, 100, 150 ms and so on round the ring. A neighbour that reacts through ApplyPairCode
        // uses the fixed 150 ms instead.
        const uint32_t delay = kSpreadStepMs * step++;
        ActorPackBubble* neighbour = m_grid->Get(cell);
        if (neighbour == nullptr || !neighbour->IsOnBoard()) {
            m_packEventManager->QueueGridBubbleChange(cell, KindOnly(kSpreadResultKind), delay);
            continue;
        }
        const int32_t code = PackEventManager::GetPairInteraction(_bubble->GetType(), neighbour->GetType());
        // Codes 1 and 2 set the neighbour off, 7 leaves it untouched, and any other code turns it
        // into the result kind.
        if (code == 1 || code == 2)
            ApplyPairCode(code, neighbour, KindOnly(kSpreadKind), kSpreadPairDelayMs, false);
        else if (code != 7)
            m_packEventManager->QueueGridBubbleChange(cell, KindOnly(kSpreadResultKind), delay);
    }
    m_listener->OnSpecialBubbleTriggered(_bubble, 0);
    // The centre changes last because the loop above still reads its type for the pair codes.
    SetBubbleAt(centre, KindOnly(kSpreadResultKind));
}

// Lists up to three cells along each direction whose bit is set, then changes the source and
// queues an event per cell. With two bits set, six cells are listed: three for the first arm, then
// three for the second. An arm is not stopped by a bubble that resists, so cells behind it are
// still reached.
void PuzzleBoardModel::ApplyLavaBubbleChanges(ActorPackBubble* _bubble)
{
    m_listener->OnSpecialBubbleTriggered(_bubble, 0);
    const Cell source = _bubble->m_cell;
    // A copy, since the source changes to the result kind before the pair codes are looked up.
    const BubbleType lava = _bubble->GetType();
    struct Change {
        int32_t distance;
        Cell cell;
    };
    std::vector<Change> changes;
    for (const auto& [bit, direction] : kLavaDirections) {
        if ((lava.flags & bit) == 0)
            continue;
        Cell cell = source;
        for (int32_t distance = 1; distance <= kLavaReach; ++distance) {
            cell = m_grid->GetNeighbourCell(cell, direction);
            changes.push_back({distance, cell});
        }
    }
    SetBubbleAt(source, KindOnly(kLavaResultKind));
    for (const Change& change : changes) {
        // Lava never reaches the outermost columns.
        if (change.cell.x < 1 || change.cell.x > m_gridSize.width - 2 || change.cell.y < 0)
            continue;
        const uint32_t delay = DistanceDelay(change.distance);
        ActorPackBubble* target = m_grid->Get(change.cell);
        if (target == nullptr || !target->IsOnBoard() || change.cell == source) {
            m_packEventManager->QueueGridBubbleChange(change.cell, KindOnly(kLavaResultKind), delay);
            continue;
        }
        // Stricter than SpreadFromBubble: an occupied cell becomes the result kind just for code
        // 0, and codes other than 0, 1 and 2 leave the bubble as it is.
        const int32_t code = PackEventManager::GetPairInteraction(lava, target->GetType());
        if (code == 1 || code == 2)
            ApplyPairCode(code, target, KindOnly(kLavaKind), delay, false);
        else if (code == 0)
            m_packEventManager->QueueGridBubbleChange(change.cell, KindOnly(kLavaResultKind), delay);
    }
}

// Each hit takes 0.6 off the level, and the bubble pops once the level is zero or less. From 1.0,
// one hit leaves 0.4 and new art, while two hits give -0.2 and a pop. A level already set to zero
// pops on the next call, even with no hits.
void PuzzleBoardModel::DamageBubble(ActorPackBubble* _bubble, uint32_t _hits)
{
    _bubble->m_level -= float(_hits) * kDamagePerHit;
    if (_bubble->m_level > 0.0f) {
        PlaySound(kDamageSound);
        _bubble->UpdateStrengthArt();
        return;
    }
    BubblePopInfo info;
    PopBubble(_bubble, info);
}

// Uses the last shot when it was of kind 1, with its colour and flags; after any other shot the
// fallback is used.
BubbleBase::BubbleType PuzzleBoardModel::GetPaintType() const
{
    if (!(m_lastShotType == BubbleBase::kEmptyType) && m_lastShotType.kind == 1)
        return m_lastShotType;
    return m_paintFallback;
}

// Paints or sets off what lies within two rings, then turns the bubble itself into the paint. The
// paint and the source type are copied up front, as the bubble's own type changes at the end.
void PuzzleBoardModel::ActivateKind37(ActorPackBubble* _bubble)
{
    const BubbleType paint = GetPaintType();
    const BubbleType source = _bubble->GetType();
    if (source.kind == kSplashKind)
        m_listener->OnSpecialBubbleTriggered(_bubble, paint.colour);
    const Cell centre = _bubble->m_cell;
    Cells cells;
    GetCellsInRings(centre, kSplashRings, cells);
    for (const Cell cell : cells) {
        // A linked child stands for its parent, so a parent with several cells in reach is handled
        // once for each of them.
        ActorPackBubble* target = ResolveLinkParent(m_grid->Get(cell));
        if (target != nullptr && target->IsOnBoard())
            SplashBubble(target, centre, source, paint);
    }
    // Done after the loop; otherwise, with paint of kind 1, the centre could be taken for a plain
    // bubble and painted again.
    _bubble->SetType(paint);
    if (m_listener->IsScrolling())
        m_listener->OnBubbleChanged(_bubble, centre, false);
    m_listener->OnBoardChanged(false);
}

void PuzzleBoardModel::SplashBubble(ActorPackBubble* _target, Cell _sourceCell, const BubbleType& _source,
                                    const BubbleType& _paint)
{
    bool painted = _target->GetType().kind == 1;
    // A target in the source's own cell skips the pair lookup, unless the source is of kind 61.
    if (_target->m_cell != _sourceCell || _source.kind == 61) {
        const int32_t code = PackEventManager::GetPairInteraction(_source, _target->GetType());
        if (code == 1 || code == 2) {
            ApplyPairCode(code, _target, _source, kSpreadPairDelayMs, false);
            return;
        }
        // Reached just when the pair did not react. Code 5 lets a bubble be painted although it is
        // not of kind 1.
        painted = painted || code == 5;
    }
    if (painted)
        PaintBubble(_target, _paint);
}

// Replaces the bubble's type in place, so it keeps its cell and its actor. The old type is saved
// first because the pop report needs it after the paint has been worked out.
void PuzzleBoardModel::PaintBubble(ActorPackBubble* _target, const BubbleType& _paint)
{
    const BubbleType old = _target->GetType();
    BubbleType painted = _paint;
    // The flags must equal one of the values exactly: 256 is kept, but 256 and 4096 together
    // (4352) are not and are overwritten by the paint.
    if (std::find(std::begin(kKeptExtras), std::end(kKeptExtras), old.flags) != std::end(kKeptExtras)) {
        painted.flags = old.flags;
        _target->m_primed = true;
    }
    // A bubble waiting to be primed stays locked, so that priming still finds it.
    if (m_packEventManager->HasPendingActivation(_target)
        && m_packEventManager->GetEventTypeForBubble(_target) == PackEvent::eEvent_Prime)
        painted.flags = BubbleBase::kHoneyModifier;
    // The old bubble is reported as popped, with the cell notice and the critters switched off,
    // since the bubble itself stays on the board.
    BubblePopInfo info;
    info.cell = _target->m_cell;
    info.bubble = old;
    info.notifiesCell = false;
    info.releasesCritters = false;
    m_listener->OnBubblePopped(info);
    _target->SetType(painted);
    m_listener->OnCellCleared(_target->m_cell, 0);
    if (m_listener->IsScrolling())
        m_listener->OnBubbleChanged(_target, _target->m_cell, false);
}

void PuzzleBoardModel::BurstPack(Cell _cell, int32_t _value)
{
    // A value of zero means that no colour was chosen when the burst was queued, so the listener
    // is asked now.
    const int32_t colour = _value != 0 ? _value : m_listener->GetTransformValue();
    ActorPackBubble* bubble = m_grid->Get(_cell);
    if (bubble != nullptr && bubble->IsOnBoard()) {
        m_listener->OnBoardChange(bubble->GetType(), _cell, 0, colour);
        BubblePopInfo info;
        PopBubble(bubble, info);
    }
    // The colour blast and the daily count happen even if the pack has left its cell in the
    // meantime.
    BlastColour(colour, _cell, kPackBurstKind, false);
    m_listener->RefreshShotQueue();
    Player().AddDailyStat(DailyChallengesSaveData::kDaily_PopFruitsActivated, 1);
}

// Handles each cell along the row to both sides: targets with a pair code get a delayed event, the
// rest are popped at once with a delay count in their pop info.
void PuzzleBoardModel::ActivateKind11(ActorPackBubble* _bubble)
{
    const Cell source = _bubble->m_cell;
    const BubbleType blast = _bubble->GetType();
    const Engine::Vec2 start = m_listener->GetCellPosition(source, false);
    // Both rays start in the source's cell, which is met (and handled) twice.
    Cells cells = CastRay(start, Engine::Vec2(1.0f, 0.0f));
    for (const Cell cell : CastRay(start, Engine::Vec2(-1.0f, 0.0f)))
        cells.Add(cell);
    for (const Cell cell : cells) {
        ActorPackBubble* target = ResolveLinkParent(m_grid->Get(cell));
        if (target == nullptr)
            continue;
        // Measured from the cell that was hit, not from the parent's cell, so a linked group
        // reacts according to the part the ray met.
        const int32_t columns = std::abs(cell.x - source.x);
        int32_t code = PackEventManager::GetPairInteraction(blast, target->GetType());
        // Code 5 matters for painting; a row blast simply pops such a bubble.
        if (code == 5)
            code = 0;
        if (code != 0 && cell != source) {
            const uint32_t delay = SixtyPerStep(columns);
            // With the level emptied first, the damage that follows as code 3 finds nothing left
            // to wear down.
            if (code == 4) {
                target->m_level = 0.0f;
                target->m_maxLevel = 0.0f;
                code = 3;
            }
            ApplyPairCode(code, target, blast, delay, true);
            // At four columns the lava reacts at 240 ms and bursts at 290 ms, which leaves its
            // reaction time to come first.
            if (target->GetType().kind == kLavaKind)
                m_packEventManager->QueueBurst(target, delay + kLavaBurstAfterMs, true);
        } else if (target->GetType().kind != 0) {
            BubblePopInfo info;
            // Whole-number division, so columns 4 and 5 share delay step 2.
            info.delaySteps = columns / 2;
            info.awardsScore = true;
            info.countsStatistics = true;
            info.rowBlast = blast == KindOnly(kRowBlastShotKind);
            PopBubble(target, info);
        }
    }
}

// Sends a blast up and down from the bubble, one cell per row, up to the first live row and down
// to the last row of the grid. Both paths are built before anything is queued.
void PuzzleBoardModel::ActivateKind64(ActorPackBubble* _bubble)
{
    m_listener->OnSpecialBubbleTriggered(_bubble, 0);
    m_packEventManager->QueueBurst(_bubble, 0, true);
    const Cell source = _bubble->m_cell;
    // One cell per row, zigzagging: up-right then up-left above, down-right then down-left below.
    Cells above;
    Cell cell = source;
    // Tests the next row before stepping: from row 6 with the first live row at 4, the path takes
    // rows 5 and 4 and stops.
    for (int32_t step = 0; cell.y - 1 >= GetFirstLiveRow(); ++step) {
        cell = m_grid->GetNeighbourCell(cell, step % 2 == 0 ? 2 : 1);
        above.Add(cell);
    }
    Cells below;
    cell = source;
    for (int32_t step = 0; cell.y + 1 <= m_gridSize.height - 1; ++step) {
        cell = m_grid->GetNeighbourCell(cell, step % 2 == 0 ? 6 : 5);
        below.Add(cell);
    }
    const auto blast = [&](Cell _cell) {
        const uint32_t delay = ColumnBlastDelay(std::abs(_cell.y - source.y));
        ActorPackBubble* target = ResolveLinkParent(m_grid->Get(_cell));
        // An empty cell still shows the overlay, so the blast looks unbroken across gaps.
        if (target == nullptr || target->GetType().kind == 0) {
            m_packEventManager->QueueAttachPackOverlay(_cell, delay);
            return;
        }
        int32_t code = PackEventManager::GetPairInteraction(KindOnly(kColumnBlastKind), target->GetType());
        // A code that ApplyPairCode ignores, such as 5, leaves the bubble with the overlay alone.
        if (code != 0) {
            if (code == 4) {
                target->m_level = 0.0f;
                target->m_maxLevel = 0.0f;
                code = 3;
            }
            m_packEventManager->QueueAttachBubbleOverlay(target, delay);
            ApplyPairCode(code, target, KindOnly(kColumnBlastKind), delay, true);
            return;
        }
        if (!BubbleBase::IsKindRange15To18(target->GetType()))
            m_packEventManager->QueueAttachBubbleOverlay(target, delay);
        m_packEventManager->QueueBurst(target, delay, true);
    };
    // Takes the two paths in pairs, so cells equally far above and below are queued together. The
    // paths can differ in length, hence the separate bounds checks.
    for (uint32_t i = 0; i < std::max(above.GetCount(), below.GetCount()); ++i) {
        if (i < above.GetCount())
            blast(above[i]);
        if (i < below.GetCount())
            blast(below[i]);
    }
}

// Replaces the bubble with paint, then hits the cell of the last shot and up to 11 cells in the
// bubble's direction. Empty cells do not stop the line; leaving the board does.
void PuzzleBoardModel::ActivateKind65(ActorPackBubble* _bubble)
{
    const BubbleType paint = GetPaintType();
    const Cell source = _bubble->m_cell;
    // Read before SetBubbleAt, which replaces what the cell holds.
    const int32_t direction = _bubble->GetDirection();
    m_listener->PlayCellAnimation(kLineLaunchAnimation, source, 0);
    SetBubbleAt(source, paint);
    // The cell now holds paint, so the bubble must no longer be listed under kind 65.
    ListOfKind(kDirectedLineKind)->Remove(_bubble);

    const auto hit = [&](Cell _cell, uint32_t _delay) {
        ActorPackBubble* target = ResolveLinkParent(m_grid->Get(_cell));
        if (target != nullptr && target->IsOnBoard())
            LineHit(target, paint, _delay);
    };
    hit(m_listener->WorldToCell(m_lastShotPosition), 0);
    Cell cell = source;
    for (int32_t step = 0; step < kLineSteps; ++step) {
        cell = m_grid->GetNeighbourCell(cell, direction);
        if (cell.x < 0 || cell.x >= m_gridSize.width || cell.y < GetFirstLiveRow() || cell.y >= m_gridSize.height)
            break;
        // Starts at zero: the first cell is hit at once and the eleventh after 1000 ms.
        const uint32_t delay = kLineStepMs * uint32_t(step);
        if (Engine::CosmeticRandomRange(0, 100) < kLineSparkChance) {
            // The array holds the two ends of a range of sounds, not a choice between two.
            const int32_t sound = Engine::CosmeticRandomRange(kLineSparkSounds[0], kLineSparkSounds[1] + 1);
            m_listener->PlayCellEffect(kLineSparkEffect, cell, paint.colour, delay, sound);
        }
        hit(cell, delay);
    }
    PlaySound(kLineSound);
}

// Decides by kind what the line does to a bubble: special kinds are activated, kind 38 bursts as a
// pack, and plain bubbles and kinds 45 and 12 are replaced by the paint. Kinds not listed are left
// alone.
void PuzzleBoardModel::LineHit(ActorPackBubble* _bubble, const BubbleType& _paint, uint32_t _delay)
{
    const Cell cell = _bubble->m_cell;
    if (m_listener->IsCoveredByBlocker(cell))
        m_listener->OnCellCleared(cell, _delay);
    const BubbleType& type = _bubble->GetType();
    switch (type.kind) {
    case 41:
    case 44:
    case 46:
    case 47:
    case 64:
    case 11:
    case 36:
    case 37: m_packEventManager->QueueActivate(_bubble, false, true, _delay); break;
    case 65:
    // Activated without the pop afterwards, unlike the group above; ActivateKind65, for one,
    // leaves a painted bubble in its own cell.
    case 5: m_packEventManager->QueueActivate(_bubble, false, false, _delay); break;
    case 38:
        m_packEventManager->QueuePackBurst(_bubble, false, true, _delay, m_listener->GetTransformValue());
        break;
    case 1:
        // Flags are compared as a whole, so one further bit is enough to protect the bubble. Those
        // that pass take the paint's complete type and, unlike in PaintBubble, lose their own
        // flags.
        if (type.flags != 0 && type.flags != 256 && type.flags != 2048 && type.flags != BubbleBase::kHoneyModifier)
            break;
        [[fallthrough]];
    case 45:
    case 12:
        m_listener->PlayPopNode(_paint, cell, _delay);
        m_packEventManager->QueueGridBubbleChange(cell, _paint, _delay);
        break;
    default: break;
    }
}

// Stores the cell and type as they are now, so the explosion can still use them if the bubble
// changes before the flush.
void PuzzleBoardModel::QueueBubbleEvent(ActorPackBubble* _bubble, int32_t _radius, int32_t _quiet)
{
    PuzzleBoardExplosionData data;
    data.bubble = _bubble;
    data.cell = _bubble->m_cell;
    data.bubbleType = _bubble->GetType();
    data.radius = _radius;
    data.quiet = _quiet;
    m_explosionQueue.Add(data);
}

void PuzzleBoardModel::FlushBubbleEvents()
{
    if (m_explosionQueue.GetCount() == 0)
        return;
    // Explosions may queue more; those wait for the next flush.
    const Engine::Array<PuzzleBoardExplosionData> queued = m_explosionQueue;
    // Must come before the loop: clearing afterwards would also wipe the explosions added by
    // Explode.
    m_explosionQueue.Clear();
    for (const PuzzleBoardExplosionData& data : queued)
        Explode(data, false);
    // Marked groups go first, so that the single drop check after them sees the board without
    // them.
    ClearMarkedBubbles();
    DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
}

// Works on a copy and empties the list first, so cells marked meanwhile wait for the next call.
// Returns whether any cells were marked, even if they all turned out to be empty.
bool PuzzleBoardModel::ClearMarkedBubbles()
{
    const Cells cells = m_pendingRemovals;
    m_pendingRemovals.Clear();
    for (const Cell cell : cells) {
        ActorPackBubble* bubble = m_grid->Get(cell);
        if (bubble == nullptr)
            continue;
        // Events are dropped before the removal, because the bubble then goes back to the pool and
        // a queued event would point at a reused actor.
        m_packEventManager->RemoveEventForBubble(bubble);
        m_listener->OnLinkedBubbleRemoved(bubble);
        RemoveLinkedGroup(cell);
    }
    return cells.GetCount() > 0;
}

void PuzzleBoardModel::PrimeBubble(ActorPackBubble* _bubble)
{
    const BubbleType& type = _bubble->GetType();
    // The flags must be exactly 0x20000 for kind 1; kind 3 qualifies with any flags. Other bubbles
    // are ignored without notice.
    if (!(type.kind == 3 || (type.kind == 1 && type.flags == 0x20000)))
        return;
    _bubble->m_primed = true;
    m_listener->OnBubbleChanged(_bubble, _bubble->m_cell, false);
    m_listener->RefreshShotQueue();
}

void PuzzleBoardModel::OnBurstDone()
{
    m_listener->RefreshShotQueue();
}

void PuzzleBoardModel::OnOverlaysDone()
{
    m_listener->RefreshShotQueue();
}

// Counts one activation both in the profile and for the daily challenges. Kinds outside the switch
// return early, so the zero values above it are never recorded.
void PuzzleBoardModel::RecordActivationStats(const BubbleType& _type)
{
    int32_t stat = 0;
    DailyChallengesSaveData::eChallenge daily{};
    switch (_type.kind) {
    case 11:
        stat = kStatRowBlasts;
        daily = DailyChallengesSaveData::kDaily_BlitzActivated;
        break;
    case 36:
        stat = kStatBombs;
        daily = DailyChallengesSaveData::kDaily_BombsActivated;
        break;
    case kSplashKind:
        stat = kStatSplashes;
        daily = DailyChallengesSaveData::kDaily_SplashActivated;
        break;
    default: return;
    }
    TQNPlayer& player = Player();
    player.IncrementStat(stat, 1);
    player.AddDailyStat(daily, 1);
}

void PuzzleBoardModel::RemoteHit(ActorPackBubble* _target, ActorPackBubble* _source)
{
    // The boss check looks at the cell's own bubble, before a linked child is swapped for its
    // parent.
    if (_target == nullptr || !_target->IsOnBoard() || IsBossKind(_target->GetType().kind))
        return;
    ActorPackBubble* target = ResolveLinkParent(_target);
    if (target == nullptr)
        return;
    // Four cells away gives 240 ms; the source itself bursts with no delay.
    const uint32_t delay = SixtyPerStep(CellDistance(target->m_cell, _source->m_cell));
    if (target->m_cell != _source->m_cell) {
        const int32_t code = PackEventManager::GetPairInteraction(_source->GetType(), target->GetType());
        if (code == 1 || code == 2) {
            ApplyPairCode(code, target, KindOnly(kRemoteHitKind), delay, true);
            return;
        }
        // Code 4 becomes damage just for a bare kind 45 or a gauge extra. The codes left over, 3
        // included, go on to the plain burst below.
        if (code == 4 && (target->GetType() == KindOnly(kLavaResultKind) || HasGaugeExtra(target->GetType()))) {
            target->m_level = 0.0f;
            target->m_maxLevel = 0.0f;
            m_packEventManager->QueueDamage(target, delay);
            return;
        }
    }
    m_packEventManager->QueueBurst(target, delay, true);
}

// Acts on kind 1 only, by the exact value of its flags: unflagged, 256 and 4096 drop with a
// collect effect, and the honey modifier is activated without a pop. Flags not named here do
// nothing.
void PuzzleBoardModel::TriggerPlainBubble(ActorPackBubble* _bubble, uint32_t _delay)
{
    const BubbleType& type = _bubble->GetType();
    if (type.kind != 1)
        return;
    if (type.flags == 0 || type.flags == 256 || type.flags == 4096) {
        m_packEventManager->QueueDrop(_bubble, _delay);
        m_listener->PlayCollectEffectA(_bubble, _delay);
    } else if (type.flags == 2048) {
        // Takes effect immediately; the delay is not used for this case.
        _bubble->m_primed = true;
    } else if (type.flags == BubbleBase::kHoneyModifier) {
        m_packEventManager->QueueActivate(_bubble, false, false, _delay);
    }
}

void PuzzleBoardModel::DamageFlaggedBubble(ActorPackBubble* _bubble, Cell _cell, float _strength)
{
    // Only passes the hit on: the bubble's level and the grid stay as they are, unlike in
    // DamageBubble.
    m_listener->OnBubbleStruck(_bubble, _cell, _strength);
}

void PuzzleBoardModel::AttachOverlay(Cell _cell)
{
    // The grid is not consulted, so the cell may be empty.
    m_listener->AttachCellOverlay(_cell);
}

} // namespace Kelvane::Fizzgrove
