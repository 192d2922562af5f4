// The effects of special bubbles and special shots, as pack events call them:
// each turns into further pack events whose delays grow with the distance, so
// an effect sweeps outward over the board. Effects not built yet (the row
// blast, the splash, the directed line, the pack burst and the landings of
// special shots) do nothing: the bubble stays as it is.
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/actors/ActorPackBubble.h"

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
constexpr uint32_t kSpreadStepMs = 50;
constexpr uint32_t kSpreadPairDelayMs = 150;
constexpr int32_t kDamageSound = 330;
constexpr float kDamagePerHit = 0.6f;
constexpr int32_t kLavaReach = 3;

// The lava's direction bits, in the order they are taken, with the grid's directions.
constexpr struct {
    uint64_t bit;
    int32_t direction;
} kLavaDirections[] = {{0x80000, 1}, {0x100000, 5}, {0x400000, 2}, {0x800000, 6}, {0x40000, 3}, {0x200000, 4}};

BubbleBase::BubbleType KindOnly(int32_t _kind)
{
    return BubbleBase::BubbleType{_kind, 0, 0};
}

// Single-precision products truncated, as every distance delay is (some come out a millisecond short).
uint32_t LavaDelay(int32_t _distance)
{
    return uint32_t(float(_distance) * 0.06f * 2000.0f);
}

uint32_t RowBlastDelay(int32_t _columns)
{
    return uint32_t(float(_columns) * 0.06f * 1000.0f);
}

uint32_t ColumnBlastDelay(int32_t _rows)
{
    return uint32_t(float(_rows) * 0.195f * 1000.0f);
}

} // namespace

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

bool PuzzleBoardModel::ApplyLandingEffect(ActorPackBubble* /*_source*/, const PackHitEvent& /*_hit*/,
                                          BoardChangeLists& /*_lists*/)
{
    return false;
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
        const uint32_t delay = kSpreadStepMs * step++;
        ActorPackBubble* neighbour = m_grid->Get(cell);
        if (neighbour == nullptr || !neighbour->IsOnBoard()) {
            m_packEventManager->QueueGridBubbleChange(cell, KindOnly(kSpreadResultKind), delay);
            continue;
        }
        const int32_t code = PackEventManager::GetPairInteraction(_bubble->GetType(), neighbour->GetType());
        if (code == 1 || code == 2)
            ApplyPairCode(code, neighbour, KindOnly(kSpreadKind), kSpreadPairDelayMs, false);
        else if (code != 7)
            m_packEventManager->QueueGridBubbleChange(cell, KindOnly(kSpreadResultKind), delay);
    }
    m_listener->OnSpecialBubbleTriggered(_bubble, 0);
    SetBubbleAt(centre, KindOnly(kSpreadResultKind));
}

void PuzzleBoardModel::ApplyLavaBubbleChanges(ActorPackBubble* _bubble)
{
    m_listener->OnSpecialBubbleTriggered(_bubble, 0);
    const Cell source = _bubble->m_cell;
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
        const uint32_t delay = LavaDelay(change.distance);
        ActorPackBubble* target = m_grid->Get(change.cell);
        if (target == nullptr || !target->IsOnBoard() || change.cell == source) {
            m_packEventManager->QueueGridBubbleChange(change.cell, KindOnly(kLavaResultKind), delay);
            continue;
        }
        const int32_t code = PackEventManager::GetPairInteraction(lava, target->GetType());
        if (code == 1 || code == 2)
            ApplyPairCode(code, target, KindOnly(kLavaKind), delay, false);
        else if (code == 0)
            m_packEventManager->QueueGridBubbleChange(change.cell, KindOnly(kLavaResultKind), delay);
    }
}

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

void PuzzleBoardModel::ActivateKind37(ActorPackBubble* /*_bubble*/) {}

void PuzzleBoardModel::BurstPack(Cell /*_cell*/, int32_t /*_value*/) {}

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
        const int32_t columns = std::abs(cell.x - source.x);
        int32_t code = PackEventManager::GetPairInteraction(blast, target->GetType());
        if (code == 5)
            code = 0;
        if (code != 0 && cell != source) {
            const uint32_t delay = RowBlastDelay(columns);
            if (code == 4) {
                target->m_level = 0.0f;
                target->m_maxLevel = 0.0f;
                code = 3;
            }
            ApplyPairCode(code, target, blast, delay, true);
            if (target->GetType().kind == kLavaKind)
                m_packEventManager->QueueBurst(target, delay + kLavaBurstAfterMs, true);
        } else if (target->GetType().kind != 0) {
            BubblePopInfo info;
            info.delaySteps = columns / 2;
            info.awardsScore = true;
            info.countsStatistics = true;
            info.rowBlast = blast == KindOnly(kRowBlastShotKind);
            PopBubble(target, info);
        }
    }
}

void PuzzleBoardModel::ActivateKind64(ActorPackBubble* _bubble)
{
    m_listener->OnSpecialBubbleTriggered(_bubble, 0);
    m_packEventManager->QueueBurst(_bubble, 0, true);
    const Cell source = _bubble->m_cell;
    // One cell per row, zigzagging: up-right then up-left above, down-right then down-left below.
    Cells above;
    Cell cell = source;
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
        if (target == nullptr || target->GetType().kind == 0) {
            m_packEventManager->QueueAttachPackOverlay(_cell, delay);
            return;
        }
        int32_t code = PackEventManager::GetPairInteraction(KindOnly(kColumnBlastKind), target->GetType());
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
    for (uint32_t i = 0; i < std::max(above.GetCount(), below.GetCount()); ++i) {
        if (i < above.GetCount())
            blast(above[i]);
        if (i < below.GetCount())
            blast(below[i]);
    }
}

void PuzzleBoardModel::ActivateKind65(ActorPackBubble* /*_bubble*/) {}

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
    m_explosionQueue.Clear();
    for (const PuzzleBoardExplosionData& data : queued)
        Explode(data, false);
    ClearMarkedBubbles();
    DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
}

bool PuzzleBoardModel::ClearMarkedBubbles()
{
    const Cells cells = m_pendingRemovals;
    m_pendingRemovals.Clear();
    for (const Cell cell : cells) {
        ActorPackBubble* bubble = m_grid->Get(cell);
        if (bubble == nullptr)
            continue;
        m_packEventManager->RemoveEventForBubble(bubble);
        m_listener->OnLinkedBubbleRemoved(bubble);
        RemoveLinkedGroup(cell);
    }
    return cells.GetCount() > 0;
}

void PuzzleBoardModel::PrimeBubble(ActorPackBubble* _bubble)
{
    const BubbleType& type = _bubble->GetType();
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

void PuzzleBoardModel::RecordActivationStats(const BubbleType& /*_type*/) {}

void PuzzleBoardModel::DamageFlaggedBubble(ActorPackBubble* _bubble, Cell _cell, float _strength)
{
    m_listener->OnBubbleStruck(_bubble, _cell, _strength);
}

void PuzzleBoardModel::AttachOverlay(Cell /*_cell*/) {}

} // namespace Kelvane::Fizzgrove
