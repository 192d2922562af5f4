// Changing bubbles one by one: the landing's board changes, pops, blasts,
// interactions, conversions, unlocking and the neighbour queries.
#include "engine/Core/Assert.h"
#include "engine/Core/Random.h"
#include "source/game/BoardEffectRules.h"
#include "source/game/BubbleInteractionTables.h"
#include "source/game/BubbleLinkHelper.h"
#include "source/game/BubbleLogic.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/PackBubblePool.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;
using eList = BoardChangeLists::eList;

// A blocker's damage waits 60 ms per step of distance; an unlock or a locked bubble's activation as shown.
constexpr float kBlockerStepSeconds = 0.06f;
// Used both for a pop's unlock wave and nowhere as a fixed delay: the wait grows with the distance
// that StepDelay receives.
constexpr float kPopStepSeconds = 0.12f;
constexpr uint32_t kBlastActivationDelay = 150;
constexpr uint32_t kColourBlastUnlockDelay = 100;
// The conversion with index i starts at 750 + 500 x i, so the first three start at 750, 1250 and
// 1750.
constexpr uint32_t kConversionStart = 750;
constexpr uint32_t kConversionStep = 500;
constexpr uint64_t kCritterFlag = 256;

// count x seconds x 1000 in single precision, truncated (3 x 0.12 s gives 359).
uint32_t StepDelay(int32_t _count, float _seconds)
{
    // The float steps decide the result, since integer arithmetic (3 x 120) would give 360 instead
    // of 359. The count must not be negative, because converting a negative float to an unsigned
    // integer is undefined.
    const float count = float(_count);
    const float product = count * _seconds;
    return uint32_t(product * 1000.0f);
}

} // namespace

// Works through the lists in a fixed order: activations first, then counter resets, then the
// immediate pops of kind 12, then damage. Only the pops change the board at once here; activations
// and damage go to the event manager's queue. _consumed is only ever raised, while _dropsNeeded is
// overwritten.
void PuzzleBoardModel::ApplyBoardChanges(BoardChangeLists& _lists, bool& _consumed, bool& _dropsNeeded,
                                         const BubbleType& _shot)
{
    using L = BoardChangeLists;
    const auto activate = [this](eList _list, BoardChangeLists& _from) {
        for (const Cell cell : _from[_list])
            m_packEventManager->QueueActivate(m_grid->Get(cell), true, false, 0);
    };
    // The lists hold cells, not bubbles, so a cell may have been emptied or given another kind
    // since it was listed. Null means the entry no longer applies.
    const auto stillKind = [this](Cell _cell, int32_t _kind) -> ActorPackBubble* {
        ActorPackBubble* bubble = m_grid->Get(_cell);
        return bubble != nullptr && bubble->GetType().kind == _kind ? bubble : nullptr;
    };
    activate(L::eList_Kind37, _lists);
    // These bursts carry the colour of the shot, so they cannot go through the plain activation
    // helper.
    for (const Cell cell : _lists[L::eList_Kind38]) {
        if (ActorPackBubble* bubble = m_grid->Get(cell))
            m_packEventManager->QueuePackBurst(bubble, true, false, 0, _shot.colour);
    }
    activate(L::eList_Kind11, _lists);
    // The third argument is true here, unlike in the helper above, which is why this list has its
    // own loop.
    for (const Cell cell : _lists[L::eList_Kind64])
        m_packEventManager->QueueActivate(m_grid->Get(cell), true, true, 0);
    activate(L::eList_Kind65, _lists);
    activate(L::eList_Kind36, _lists);
    // This list alone marks the shot as consumed; when it is empty the caller's value stays as it
    // was.
    if (_lists.Has(L::eList_Kind36))
        _consumed = true;
    activate(L::eList_Kind5, _lists);
    activate(L::eList_Kind44, _lists);
    for (const eList list : {L::eList_Kind46, L::eList_Kind47}) {
        const int32_t kind = list == L::eList_Kind46 ? 46 : 47;
        for (const Cell cell : _lists[list])
            m_packEventManager->QueueActivate(stillKind(cell, kind), true, false, 0);
    }
    BubbleLogic* logic = m_listener->GetBubbleLogic();
    for (const eList list : {L::eList_Kind51, L::eList_Kind54}) {
        const int32_t kind = list == L::eList_Kind51 ? 51 : 54;
        for (const Cell cell : _lists[list]) {
            ActorPackBubble* bubble = stillKind(cell, kind);
            if (bubble == nullptr || logic == nullptr)
                continue;
            // The type is copied, given a full shot counter and written back. The counter is
            // narrowed to 16 bits, so the rule's value has to fit in 0 to 65535.
            BubbleType type = bubble->GetType();
            type.marker = uint16_t(logic->GetShotCounterRules(kind).numberOfPlayerShots);
            bubble->SetType(type);
        }
    }
    for (const Cell cell : _lists[L::eList_Kind12]) {
        if (ActorPackBubble* bubble = stillKind(cell, 12)) {
            BubblePopInfo info;
            PopBubble(bubble, info);
            // Raised only when a pop was really requested, whereas _dropsNeeded below goes by
            // whether the list had entries.
            _lists.dropCheck = true;
        }
    }
    for (const Cell cell : _lists[L::eList_Kind45]) {
        if (ActorPackBubble* bubble = stillKind(cell, 45))
            m_packEventManager->QueueDamage(bubble, 0);
    }
    for (const eList list : {L::eList_Flags4000, L::eList_Flags8000}) {
        const uint64_t flag = list == L::eList_Flags4000 ? 0x4000 : 0x8000;
        for (const Cell cell : _lists[list]) {
            ActorPackBubble* bubble = m_grid->Get(cell);
            // The flag is tested again on the current bubble, because the pops above may have
            // changed what stands in the cell.
            if (bubble != nullptr && BubbleBase::HasFlags(bubble->GetType(), flag))
                m_packEventManager->QueueDamage(bubble, 0);
        }
    }
    // Goes by the lists as filled, so it is true even if each listed cell failed its recheck and
    // nothing was popped or damaged.
    _dropsNeeded = _lists.Has(L::eList_Kind12) || _lists.Has(L::eList_Kind45) || _lists.Has(L::eList_Flags4000)
                || _lists.Has(L::eList_Flags8000);
}

// Pops.

void PuzzleBoardModel::PopBubble(ActorPackBubble* _bubble, BubblePopInfo& _info)
{
    // A linked child is never popped on its own: the request moves to its parent, which takes the
    // whole group away. A missing parent, or one that resolves to the child itself, ends the call
    // and so prevents endless recursion.
    if (_bubble->m_linkType == PuzzleBoardBubble::kLinkChild) {
        if (ActorPackBubble* parent = ResolveLinkParent(_bubble); parent != nullptr && parent != _bubble)
            PopBubble(parent, _info);
        return;
    }
    if (_bubble->m_linkType == PuzzleBoardBubble::kLinkParent) {
        // The offsets are copied so that the loop does not depend on the parent's own list while
        // its children are being removed. Children go without a pop report; the parent's report
        // carries the offsets for the whole group.
        const Cells offsets = _bubble->m_linkOffsets;
        for (const Cell offset : offsets) {
            const Cell childCell = _bubble->m_cell + offset;
            if (ActorPackBubble* child = m_grid->Get(childCell)) {
                child->Dispose();
                RemoveBubble(child);
            } else {
                // A child cell can hold a forecast instead of a bubble, and that has to go
                // together with the parent.
                ClearForecastCellAt(childCell);
            }
        }
    }
    // A boss bubble stays on the board and sends no report, but if it is a link parent its
    // children are already gone by this point.
    if (IsBossKind(_bubble->GetType().kind))
        return;
    // Works on a copy, so the caller's settings such as delaySteps and playsEffect carry over and
    // its object stays unchanged. Cell, type and links are recorded before Dispose, since the
    // listener calls below rely on them.
    BubblePopInfo info = _info;
    info.cell = _bubble->m_cell;
    info.bubble = _bubble->GetType();
    info.linkType = int32_t(_bubble->m_linkType);
    info.linkOffsets = _bubble->m_linkOffsets;
    _bubble->Dispose();
    _bubble->SetOnBoard(false);
    m_listener->OnBubblePopped(info);
    m_listener->OnCellCleared(info.cell, 1000);
    m_listener->StopPulse(info.cell);
    // Comes last because the bubble is still used above; the listener calls work from the recorded
    // info instead.
    RemoveBubble(_bubble);
}

void PuzzleBoardModel::PopBubbleQuietly(ActorPackBubble* _bubble, bool _value)
{
    // The listener hears of the trigger before the pop, while the bubble still stands in its cell
    // with its type.
    m_listener->OnSpecialBubbleTriggered(_bubble, _value ? 1 : 0);
    BubblePopInfo info;
    info.playsEffect = false;
    PopBubble(_bubble, info);
}

// Area effects.

void PuzzleBoardModel::Explode(const PuzzleBoardExplosionData& _data, bool _dropAfter)
{
    m_listener->SquashPack(_data.cell, 10, 0.1f);
    if (_data.quiet == 0 && _data.bubble != nullptr)
        m_listener->OnSpecialBubbleTriggered(_data.bubble, 0);
    Cells cells;
    GetCellsInRings(_data.cell, _data.radius, cells);
    std::vector<Cell> done;
    // Boss levels also accept cells with a negative row; elsewhere those are skipped as outside
    // the board.
    const bool boss = m_levelKind == kLevelKindBoss;
    for (const Cell cell : cells) {
        if (cell.x < 0 || cell.x >= m_gridSize.width || (cell.y < 0 && !boss) || cell.y >= m_gridSize.height)
            continue;
        // Several cells of a linked group resolve to the same parent. Once that parent is popped,
        // the on-board test skips it for the remaining cells.
        ActorPackBubble* bubble = ResolveLinkParent(m_grid->Get(cell));
        if (bubble == nullptr || !bubble->IsOnBoard())
            continue;
        const int32_t kind = bubble->GetType().kind;
        const int32_t distance = CellDistance(_data.cell, bubble->m_cell);
        if (BubbleBase::IsKindRange23To31(kind)) {
            // Damage is only queued, so a damaged blocker is still on the board when another of
            // its cells comes up. This list keeps it from being damaged twice by one blast.
            if (std::find(done.begin(), done.end(), bubble->m_cell) != done.end())
                continue;
            // These blast kinds pop a blocker outright, whatever damage it has taken; other blasts
            // queue one hit, delayed by distance, so 2 steps give 120 ms.
            if (_data.bubbleType.kind == 7 || BubbleBase::IsKind40Or62Or63(_data.bubbleType.kind)) {
                BubblePopInfo info;
                info.delaySteps = distance;
                PopBubble(bubble, info);
            } else {
                done.push_back(bubble->m_cell);
                m_packEventManager->QueueDamage(bubble, StepDelay(distance, kBlockerStepSeconds));
            }
            continue;
        }
        if (BubbleBase::IsKind21Or22(kind))
            continue;
        // A quiet blast releases the bubble, passing on the blast centre's position and the
        // bubble's levels, instead of popping it. Pair interactions and locks are not looked at in
        // this mode.
        if (_data.quiet != 0) {
            ReleaseBubble(bubble->m_cell, m_listener->GetCellPosition(_data.cell, true), bubble->GetType(),
                          bubble->m_level, bubble->m_maxLevel);
            continue;
        }
        // The centre keeps code 0 and skips the pair lookup, so it takes the same branch as codes
        // 0 and 5.
        const bool centre = bubble->m_cell == _data.cell;
        int32_t code = 0;
        if (!centre)
            code = PackEventManager::GetPairInteraction(_data.bubbleType, bubble->GetType());
        if (centre || code == 0 || code == 5) {
            if (BubbleBase::ActsAsKind3(bubble->GetType())) {
                // A locked bubble is activated rather than popped, even at the centre, so the
                // blast does not remove it directly.
                m_packEventManager->QueueActivate(bubble, false, false, kBlastActivationDelay);
            } else if (centre || !m_packEventManager->HasPendingActivation(bubble)) {
                // Away from the centre, a bubble with a pending activation is left in place for
                // that activation. The centre pops regardless. Of the pending ones, only kinds 51
                // and 54 are queued again below.
                BubblePopInfo info;
                info.delaySteps = distance;
                info.countsStatistics = true;
                PopBubble(bubble, info);
            } else if (kind == 51 || kind == 54) {
                m_packEventManager->QueueActivate(bubble, false, true, kBlastActivationDelay);
            }
        } else {
            ApplyPairCode(code, bubble, _data.bubbleType, kBlastActivationDelay, true);
        }
    }
    // This check runs now, so it sees the pops made above but not the damage and activations that
    // are still waiting in the queue.
    if (_dropAfter)
        DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
}

void PuzzleBoardModel::BlastColour(int32_t _colour, Cell _centre, int32_t _kind, bool _dropAfter)
{
    // Targets are gathered before the first pop, so popping does not change the grid while it is
    // being walked.
    std::vector<ActorPackBubble*> targets;
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        if (entry.value != nullptr && entry.value->IsOnBoard() && entry.value->GetType().colour == _colour)
            targets.push_back(entry.value);
    }
    const int16_t firstRow = GetFirstLiveRow();
    for (ActorPackBubble* bubble : targets) {
        // An earlier pop in this loop may have taken this bubble away as part of a linked group.
        if (!bubble->IsOnBoard())
            continue;
        // This is an exact comparison, so a bubble with a further flag besides this one goes to
        // the pop branch. The row limit below does not apply to the unlock.
        if (bubble->GetType().flags == BubbleBase::kHoneyModifier) {
            m_packEventManager->QueueActivate(bubble, false, false, kColourBlastUnlockDelay);
        } else if (bubble->m_cell.y >= firstRow) {
            const int32_t distance = CellDistance(_centre, bubble->m_cell);
            // Reported before the pop, while the bubble's cell is still valid, with the same
            // distance that times the pop.
            if (_kind == 38)
                m_listener->OnAreaCellHit(bubble->m_cell, _centre, distance);
            BubblePopInfo info = ScoringPop(distance);
            PopBubble(bubble, info);
        }
    }
    if (_dropAfter)
        DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
}

void PuzzleBoardModel::ProcessBubbleInteraction(uint32_t _interaction, ActorPackBubble* _bubble,
                                                const BubbleType& _type, float _delay)
{
    // The fraction is dropped, so 359.9 becomes 359. Negative values must not be passed in.
    const uint32_t delay = uint32_t(_delay);
    switch (_interaction) {
    case 0: m_packEventManager->QueueActivate(_bubble, false, false, delay); break;
    case 1: m_packEventManager->QueueBurst(_bubble, delay, true); break;
    case 2: m_packEventManager->QueueGridBubbleChange(_bubble->m_cell, _type, delay); break;
    case 3:
        // Damage goes to the link parent, so hitting any cell of a linked group counts against the
        // group. Without a parent nothing is queued.
        if (ActorPackBubble* parent = ResolveLinkParent(_bubble))
            m_packEventManager->QueueDamage(parent, delay);
        break;
    case 4: break;
    default: KELVANE_ASSERT(false, "source/game/PuzzleBoardModel"); break;
    }
}

// The kind-9 effect.

bool PuzzleBoardModel::ClearAdjacentColourGroups(ActorPackBubble* _bubble)
{
    const Cell origin = _bubble->m_cell;
    // The full set of cells is fixed before any pop; popping while searching would break up the
    // groups still to be found.
    const std::vector<Cell> cells = FindAdjacentColourGroups(origin, &PuzzleBoardModel::IsColourBubble);
    int32_t popped = 0;
    for (const Cell cell : cells) {
        const int32_t distance = CellDistance(origin, cell);
        // Neighbours are unlocked with the cell's own distance, so the unlocking spreads outwards
        // in step with the pops. It runs even if an earlier pop has emptied the cell.
        UnlockNeighbours(cell, distance);
        if (ActorPackBubble* bubble = m_grid->Get(cell); bubble != nullptr && bubble->IsOnBoard()) {
            BubblePopInfo info = ScoringPop(distance);
            PopBubble(bubble, info);
            ++popped;
        }
    }
    if (popped > 0 && _bubble->IsPlayerTriggered()) {
        // The match size is the number of cells found, not the number popped, so the two can
        // differ when linked bubbles vanish together.
        m_listener->OnMatch(_bubble->GetPosition(), _bubble->GetType(), int32_t(cells.size()), 0, 0);
        if (!m_heldBubbles.empty()) {
            if (m_listener->WantsHeldRelease())
                m_listener->ReleaseHeld(false);
            // The player mark is cleared on each held bubble before the list is emptied, because
            // the list is what reaches them here.
            for (ActorPackBubble* held : m_heldBubbles)
                held->SetPlayerTriggered(false);
            m_heldBubbles.clear();
        }
    }
    // Read before the source is popped, since the drop below still needs it.
    const Engine::Vec2 position = _bubble->GetPosition();
    if (_bubble->IsOnBoard()) {
        BubblePopInfo info;
        PopBubble(_bubble, info);
    }
    DropFloatingBubbles(position);
    // True when groups were found, even if popped stayed 0. The source's pop and the drop check
    // happen in either case.
    return !cells.empty();
}

// Kinds 51 and 54 going off.

void PuzzleBoardModel::SpreadConversions(ActorPackBubble* _source)
{
    // A true answer stops everything, including the counter reset below.
    if (m_listener->OnBoardSettled())
        return;
    const BubbleLogic* logic = m_listener->GetBubbleLogic();
    if (logic == nullptr)
        return;
    const int32_t kind = _source->GetType().kind;
    const ShotCounterRules& rules = logic->GetShotCounterRules(kind);
    BubbleType sourceType = _source->GetType();
    sourceType.marker = uint16_t(rules.numberOfPlayerShots);
    _source->SetType(sourceType);

    // Launch points for the conversions: the source itself and, for kind 51, whichever of the two
    // children exist.
    std::vector<Cell> sourceCells{_source->m_cell};
    if (kind == 51) {
        // The flower's two children.
        for (const int32_t direction : {6, 5}) {
            if (const ActorPackBubble* child = GetNeighbourBubble(_source->m_cell, direction))
                sourceCells.push_back(child->m_cell);
        }
    }
    std::vector<ActorPackBubble*> low;
    // The -1 values are wildcards, so this gathers kind 1 bubbles of any colour and flags, leaving
    // out those covered by a blocker.
    FindBubbles(low, BubbleType{1, -1, uint64_t(-1)}, false);
    std::vector<ActorPackBubble*> high;
    const int32_t lowest = GetLowestRow();
    // Stops as soon as no candidate is left in low, even if high still has some; high serves only
    // the draw during which low runs dry.
    for (int32_t i = 0; i < rules.numberOfBubblesToSpawn && !low.empty(); ++i) {
        const BubbleType spawned = rules.PickCandidate();
        ActorPackBubble* target = nullptr;
        while (target == nullptr) {
            // Each draw removes the bubble from its list, so no bubble is picked twice and the
            // loop must end. Low is used up before high is touched.
            std::vector<ActorPackBubble*>& from = low.empty() ? high : low;
            if (from.empty())
                break;
            const int32_t index = Engine::RandomRange(0, int32_t(from.size()));
            ActorPackBubble* drawn = from[size_t(index)];
            from.erase(from.begin() + index);
            // Changes are only queued, so a cell already waiting for one still shows its old
            // bubble and has to be excluded here.
            if (m_packEventManager->HasGridBubbleChangeAt(drawn->m_cell))
                continue;
            // Flag 256 alone is accepted; any other flag rules the bubble out.
            if ((drawn->GetType().flags & ~kCritterFlag) != 0)
                continue;
            // With lowest 10 and spawnInBottomXRows 3, rows 7 to 10 qualify at once, while row 6
            // moves to high as a fallback. Bubbles drawn from high skip this test, or they would
            // be pushed back for ever.
            if (&from == &low && drawn->m_cell.y < lowest - rules.spawnInBottomXRows) {
                high.push_back(drawn);
                continue;
            }
            target = drawn;
        }
        if (target == nullptr)
            break;
        BubbleType type = spawned;
        // These two modifiers sit on a coloured bubble, so the spawned type takes over the
        // target's colour instead of the candidate's.
        if (type.flags == BubbleBase::kHoneyModifier || type.flags == BubbleBase::kCloudModifier)
            type.colour = target->GetType().kind == 1 ? target->GetType().colour : m_listener->GetCurrentColour();
        const uint32_t delay = kConversionStep * uint32_t(i) + kConversionStart;
        m_packEventManager->QueueGridBubbleChange(target->m_cell, type, delay);
        // Launch points take turns: with three of them, conversions 0, 1, 2 and 3 start from
        // points 0, 1, 2 and 0.
        m_listener->OnConversionLaunched(_source, type, sourceCells[size_t(i) % sourceCells.size()],
                                         target->m_cell, delay);
    }
}

// Setting and unlocking.

void PuzzleBoardModel::SetBubbleAt(Cell _cell, const BubbleType& _type)
{
    ActorPackBubble* bubble = m_grid->Get(_cell);
    if (bubble == nullptr) {
        // An empty cell gets a pooled bubble, which is entered in the grid before the listener is
        // told, so a lookup from the callback finds it.
        bubble = m_actorPool->Acquire(int32_t(_cell.Pack()));
        m_grid->At(_cell) = {bubble, false};
        m_listener->OnBubbleCreated(_cell, bubble);
    } else if (bubble->m_linkType != PuzzleBoardBubble::kSingle && bubble->GetType().kind != 25) {
        // A member of a linked group is not overwritten, which would leave the rest of the group
        // without it. Kind 25 is exempt.
        return;
    }
    if (BubbleBase::IsPigKind(bubble->GetType().kind))
        return;
    // Must come before SetType, which overwrites the kind tested here. A removal still pending for
    // this cell would otherwise hit the new bubble.
    if (bubble->GetType().kind == 25)
        m_pendingRemovals.Remove(_cell);
    bubble->SetType(_type);
    bubble->SetOnBoard(true);
    bubble->SetReshown(false);
    bubble->m_primed = _type.flags != BubbleBase::kCloudModifier && _type.flags != BubbleBase::kHoneyModifier;
    bubble->m_linkType = BubbleLinkHelper::GetLinkType(_type.kind);
    bubble->m_level = bubble->m_maxLevel = 1.0f;
    if (m_levelKind != kLevelKindBoss) {
        // It moves with a scrolling board: the first placed bubble of row 0 lends its motion.
        for (const auto& [cell, entry] : m_grid->GetEntries()) {
            // Ending the search at the first row above 0 relies on the grid entries being sorted
            // by row.
            if (cell.y > 0)
                break;
            if (cell.y == 0 && entry.value != nullptr && entry.value->IsOnBoard() && entry.value != bubble) {
                if (PackBubbleSimulation* simulation = bubble->GetSimulation())
                    simulation->SetLinearVelocity(entry.value->GetVelocity());
                break;
            }
        }
    }
    // The listener is told last, once type, link, levels and velocity are all in place.
    m_listener->OnBubbleChanged(bubble, _cell, true);
    m_listener->OnBubbleSet(bubble);
}

void PuzzleBoardModel::UnlockNeighbours(Cell _cell, int32_t _steps)
{
    // The crawler receives the address of this function's parameter, so the pointer is valid only
    // until Crawl returns and must not be stored.
    m_grid->Crawl(_cell, m_unlockCrawler.get(), GetFirstLiveRow(), &_steps);
}

void PuzzleBoardModel::OnUnlockNeighbour(ActorPackBubble* _bubble, void* _steps)
{
    // Only locked bubbles react. The pointer is read as the const int32_t distance that
    // UnlockNeighbours passes; 2 steps give 240 ms.
    if (BubbleBase::ActsAsKind3(_bubble->GetType()))
        m_packEventManager->QueueActivate(_bubble, true, false,
                                          StepDelay(*static_cast<const int32_t*>(_steps), kPopStepSeconds));
}

// Queries over bubbles.

void PuzzleBoardModel::FindBubbles(std::vector<ActorPackBubble*>& _out, const BubbleType& _pattern,
                                   bool _includeCovered)
{
    // Matches are appended, so anything already in _out stays there.
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        ActorPackBubble* bubble = entry.value;
        if (bubble == nullptr || !bubble->IsOnBoard())
            continue;
        if (!_includeCovered && m_listener->IsCoveredByBlocker(cell))
            continue;
        const BubbleType& type = bubble->GetType();
        // A fresh copy for each bubble: wildcards are filled from the bubble itself, so those
        // fields always compare equal and only the fixed ones decide. Reusing one copy would lock
        // the wildcards to the first bubble.
        BubbleType pattern = _pattern;
        if (pattern.kind == -1)
            pattern.kind = type.kind;
        if (pattern.colour == -1)
            pattern.colour = type.colour;
        if (pattern.flags == uint64_t(-1))
            pattern.flags = type.flags;
        if (pattern == type)
            _out.push_back(bubble);
    }
}

PuzzleBoardModel::Cells PuzzleBoardModel::NeighbourInteractionCells(Cell _cell, BubbleTest _test)
{
    Cells ring;
    GetCellsInRings(_cell, 1, ring);
    Cells cells;
    const auto addOnce = [&cells](Cell _at) {
        if (!cells.Contains(_at))
            cells.Add(_at);
    };
    for (const Cell cell : ring) {
        const ActorPackBubble* bubble = m_grid->Get(cell);
        if (bubble == nullptr)
            continue;
        const uint32_t type = BubbleInteractionTables::GetInteractionType(
            BubbleInteractionTables::NeighbourInteractionTypes(), bubble->GetType());
        if (type == 4)
            continue;
        addOnce(cell);
        // Type 2 reaches beyond the ring: the colour groups next to this neighbour are added too.
        // They often overlap, hence the duplicate check in addOnce.
        if (type == 2) {
            for (const Cell member : FindAdjacentColourGroups(cell, _test))
                addOnce(member);
        }
    }
    return cells;
}

void PuzzleBoardModel::NeighbourTargets(Cell _cell, Cells& _out)
{
    Cells ring;
    GetCellsInRings(_cell, 1, ring);
    for (const Cell cell : ring) {
        const ActorPackBubble* bubble = m_grid->Get(cell);
        if (bubble == nullptr)
            continue;
        const BubbleType& type = bubble->GetType();
        // One member of kind 21 or 22 excludes every cell of its linked group, while the other
        // tests look only at the bubble in this cell.
        if (BubbleBase::IsKind10OrPieceState(type) || IsBubbleCovered(cell)
            || GroupHas(bubble, &PuzzleBoardModel::IsKind21Or22) || IsLocked(bubble) || type.kind == 19
            || BubbleBase::IsKindRange15To18(type.kind))
            continue;
        // The caller may pass a list that already has cells in it; they are kept and not repeated.
        if (!_out.Contains(cell))
            _out.Add(cell);
    }
}

bool PuzzleBoardModel::GroupHas(const ActorPackBubble* _bubble, BubbleTest _test)
{
    // The test runs on every cell of the linked group, so one passing member is enough. Empty
    // cells are passed over.
    Cells group;
    CollectLinkedGroup(_bubble->m_cell, group);
    return std::any_of(group.begin(), group.end(), [this, _test](Cell _cell) {
        const ActorPackBubble* member = m_grid->Get(_cell);
        return member != nullptr && (this->*_test)(member);
    });
}

void PuzzleBoardModel::RemoveCellsPassing(Cells& _cells, BubbleTest _test)
{
    // Runs backwards so that a removal shifts only cells already checked: taking out index 3 moves
    // index 4, which is done. The condition also handles an empty list without wrapping below
    // zero. Cells without a bubble are kept.
    for (uint32_t i = _cells.GetCount(); i-- > 0;) {
        const ActorPackBubble* bubble = m_grid->Get(_cells[i]);
        if (bubble != nullptr && (this->*_test)(bubble))
            _cells.RemoveAt(i);
    }
}

PuzzleBoardModel::Cell PuzzleBoardModel::FindNeighbourOfColour(Cell _cell, int32_t _colour, BubbleTest _test)
{
    // Colour 0 never matches and gives the same default cell as a failed search, so callers cannot
    // tell the two apart.
    if (_colour == 0)
        return Cell();
    Cells ring;
    GetCellsInRings(_cell, 1, ring);
    for (const Cell cell : ring) {
        const ActorPackBubble* bubble = m_grid->Get(cell);
        // The first match in ring order wins. The test is called before the colour is compared, so
        // it also sees bubbles of other colours.
        if (bubble != nullptr && (this->*_test)(bubble) && bubble->GetType().colour == _colour)
            return cell;
    }
    return Cell();
}

// Bubble tests.

bool PuzzleBoardModel::IsExtra2048(const ActorPackBubble* _bubble) const
{
    return _bubble->GetType().flags == BubbleBase::kCloudModifier;
}

bool PuzzleBoardModel::IsLocked(const ActorPackBubble* _bubble) const
{
    return BubbleBase::ActsAsKind3(_bubble->GetType());
}

bool PuzzleBoardModel::IsKind19(const ActorPackBubble* _bubble) const
{
    return _bubble->GetType().kind == 19;
}

bool PuzzleBoardModel::IsFreeColourBubble(const ActorPackBubble* _bubble) const
{
    // Only the cloud modifier is excluded, and by exact comparison; a kind 1 bubble with the honey
    // modifier still passes if no blocker covers it.
    return _bubble->GetType().kind == 1 && _bubble->GetType().flags != BubbleBase::kCloudModifier
           && !IsCovered(_bubble);
}

bool PuzzleBoardModel::IsCovered(const ActorPackBubble* _bubble) const
{
    return m_listener->IsCoveredByBlocker(_bubble->m_cell);
}

bool PuzzleBoardModel::IsKind51(const ActorPackBubble* _bubble) const
{
    return _bubble->GetType().kind == 51;
}

bool PuzzleBoardModel::IsKind21Or22(const ActorPackBubble* _bubble) const
{
    return BubbleBase::IsKind21Or22(_bubble->GetType().kind);
}

bool PuzzleBoardModel::IsColourBubble(const ActorPackBubble* _bubble) const
{
    return BubbleBase::HasMatchColour(_bubble->GetType());
}

} // namespace Kelvane::Fizzgrove
