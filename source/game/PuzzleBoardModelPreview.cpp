// The shot preview: which cells the loaded shot would act on, by shot kind,
// and the board queries its rules share (rays along the aim, piercing traces
// that bounce off the walls, the rhombus, colour choice, same-type search).
// Nothing here changes the board.
#include "source/game/BoardEffectRules.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/PlayAreaWalls.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Kelvane::Fizzgrove {

namespace {

using Cell = PuzzleBoardModel::Cell;
using Cells = PuzzleBoardModel::Cells;
using BubbleType = BubbleBase::BubbleType;
using Engine::Vec2;

// A pierce restarts this far inside a side wall: one bubble radius.
constexpr float kWallInset = 29.0f;
// The rhombus is 4 lines of 4 cells, so at most 16 cells.
constexpr int32_t kRhombusSide = 4;
constexpr int32_t kUpLeft = 1;
constexpr int32_t kUpRight = 2;
// Any value in a search pattern.
constexpr int32_t kAny = -1;
constexpr uint64_t kAnyExtra = uint64_t(-1);
// A hit bubble with exactly one of these extras finds every kind that has the same extra and
// colour.
constexpr uint64_t kAnyKindExtras[] = {0x4000, 0x8000, 0x10000};
// Plain bubbles whose extras are only a look: a search finds all three.
constexpr uint64_t kPlainExtras[] = {0, 256, 4096};
// Specials that a colour strike also reaches when they touch its landing cell.
constexpr std::initializer_list<int32_t> kStrikeNeighbourKinds = {5, 11, 12, 36, 37, 38, 44, 45, 46, 47, 64, 65};
// Hitting one of these collects nothing, not even others of its own kind.
constexpr std::initializer_list<int32_t> kNeverCollectedKinds = {21, 22, 19, 32, 66, 67};

bool IsShielded(const ActorPackBubble* _bubble)
{
    // Kind 10 counts as shielded too, so a shot that may take kind 10 has to let it in separately,
    // as shots 42 and 59 do.
    return BubbleBase::IsKind10OrPieceState(_bubble->GetType());
}

bool IsCoreKind(const ActorPackBubble* _bubble)
{
    return BubbleBase::IsKindRange15To18(_bubble->GetType().kind);
}

void AddOnce(Cells& _cells, Cell _cell)
{
    if (!_cells.Contains(_cell))
        _cells.Add(_cell);
}

Vec2 UnitDirection(const Vec2& _v)
{
    // A zero length gives the zero vector instead of a division by zero, and TracePiercingShot
    // tests for exactly that value.
    const float length = std::sqrt(_v.x * _v.x + _v.y * _v.y);
    return length > 0.0f ? Vec2(_v.x / length, _v.y / length) : Vec2(0.0f, 0.0f);
}

} // namespace

// Queries.

Cells PuzzleBoardModel::CellsAlongSegment(const Engine::StraightLine& _segment)
{
    // The ray starts at the segment's end, not its start, and runs on from there, so the length of
    // the segment matters only for where the ray begins. A segment from (0, y) to (12, y) casts to
    // the right from x = 12.
    return CastRay(_segment.GetEnd(), UnitDirection(_segment.GetEnd() - _segment.GetStart()));
}

// Puts each cell of the ray into one of the two lists, in ray order. Neither list is cleared
// first, so callers pass empty ones or collect several rays.
void PuzzleBoardModel::SplitAlongSegment(const Vec2& _a, const Vec2& _b, Cells& _occupied, Cells& _empty)
{
    for (const Cell cell : CellsAlongSegment(Engine::StraightLine(_a, _b)))
        (HasBubbleAt(cell) ? _occupied : _empty).Add(cell);
}

// Walks one straight leg, then calls itself for the leg after a bounce with the bubbles and
// bounces that are left. All legs share _preview, so a bubble that is already affected costs
// nothing when a later leg meets it again. The trace ends when either budget is used up or,
// outside boss levels, at the ceiling.
void PuzzleBoardModel::TracePiercingShot(Cell _hitCell, const Engine::StraightLine& _segment, int32_t _maxBubbles,
                                         int32_t _bounces, ShotPreview& _preview)
{
    Vec2 direction = UnitDirection(_segment.GetEnd() - _segment.GetStart());
    // A segment without a length points nowhere: there is no trace.
    if (direction.x == 0.0f && direction.y == 0.0f)
        return;
    Cells cells = CellsAlongSegment(_segment);
    // The ray can miss the cell that was hit, so that cell goes to the front and is pierced first.
    // Later legs insert it again, but by then it is already affected and uses up no pierce.
    if (HasBubbleAt(_hitCell) && !cells.Contains(_hitCell))
        cells.Insert(0, _hitCell);

    int32_t pierced = 0;
    for (uint32_t i = 0; i < cells.GetCount() && pierced < _maxBubbles; ++i) {
        const Cell cell = cells[i];
        if (HasBubbleAt(cell)) {
            // Tested before the group is added. All cells of a linked group go in together, so the
            // group counts as one pierced bubble however many of its cells the ray crosses.
            if (!_preview.affected.Contains(cell))
                ++pierced;
            Cells group;
            CollectLinkedGroup(cell, group);
            for (const Cell member : group)
                AddOnce(_preview.affected, member);
            continue;
        }
        // Gaps between pierced bubbles are marked; the empty run behind the last one is not.
        if (_preview.affected.GetCount() == 0)
            continue;
        // Looks ahead for another bubble on this leg. For bubble, empty, empty, bubble, empty, the
        // two middle cells are marked and the last one is not.
        for (uint32_t j = i + 1; j < cells.GetCount(); ++j) {
            if (HasBubbleAt(cells[j])) {
                _preview.area.Add(cell);
                break;
            }
        }
    }
    if (pierced >= _maxBubbles || _bounces <= 0)
        return;

    const float width = GetWallsWidth();
    const float ceilingY = m_ceilingHolder != nullptr ? m_ceilingHolder->GetCurrentCeilingY() : 0.0f;
    const Vec2 start = _segment.GetStart();
    const Vec2 delta = _segment.GetEnd() - start;
    Vec2 restart;
    // Scales the segment to the height of the ceiling. A level shot divides by zero here; the
    // infinite or NaN result fails the isfinite tests below and sends it to the side wall branch.
    const float toCeiling = (ceilingY - start.y) / delta.y;
    const Vec2 atCeiling(start.x + delta.x * toCeiling, start.y + delta.y * toCeiling);
    if (std::isfinite(atCeiling.x) && std::isfinite(atCeiling.y) && atCeiling.x > 0.0f && atCeiling.x < width) {
        // Only boss levels bounce off the ceiling.
        if (m_levelKind != kLevelKindBoss)
            return;
        restart = atCeiling;
        direction.y = -direction.y;
    } else {
        // Take width 600, the ceiling at 0, start (271, 600) and delta (0.6, -0.8). The ceiling
        // would be met at x = 721, outside the board, so the side wall counts: wallX is 571,
        // toWall is 300 / 0.6 = 500 and y is 600 - 0.8 * 500 = 200. The next leg starts at (571,
        // 200) and heads (-0.6, -0.8).
        const float wallX = direction.x > 0.0f ? width - kWallInset : kWallInset;
        const float toWall = (wallX - start.x) / delta.x;
        restart = Vec2(wallX, start.y + delta.y * toWall);
        direction.x = -direction.x;
    }
    // One unit of length is enough to carry the direction. Each call passes one bounce fewer,
    // which keeps the recursion finite.
    TracePiercingShot(_hitCell, Engine::StraightLine(restart, restart + direction), _maxBubbles - pierced,
                      _bounces - 1, _preview);
}

void PuzzleBoardModel::GetRhombusCells(Cell _landingCell, ShotPreview& _preview)
{
    // The walk starts at y + 2 and steps through the lines from there. Cells off the board are
    // left out but still stepped through, so near an edge the rhombus is cut and not shifted.
    Cell lineStart(_landingCell.x, short(_landingCell.y + 2));
    for (int32_t line = 0; line < kRhombusSide; ++line) {
        Cell cell = lineStart;
        for (int32_t i = 0; i < kRhombusSide; ++i) {
            if (IsInsideBoard(cell)) {
                const ActorPackBubble* bubble = m_grid->Get(cell);
                // Empty cells go to the area. Shielded bubbles, kind 54 and groups with a kind 51
                // go to neither list, which also keeps them out of the landing effect of kind 61.
                if (!HasBubbleAt(cell))
                    _preview.area.Add(cell);
                else if (!GroupHas(bubble, &PuzzleBoardModel::IsKind51) && !IsShielded(bubble)
                         && bubble->GetType().kind != 54)
                    _preview.affected.Add(cell);
            }
            cell = m_grid->GetNeighbourCell(cell, kUpRight);
        }
        lineStart = m_grid->GetNeighbourCell(lineStart, kUpLeft);
    }
}

// Ranks the neighbours' colours by how many such bubbles the whole board holds, not by how many
// touch the cell. With colours 2 and 5 beside it, and 7 and 9 of them on the board, the answer is
// 5. _test filters only the neighbours, not the count. The result is 0 when no neighbour passes.
int32_t PuzzleBoardModel::DominantNeighbourColour(Cell _cell, BubbleTest _test)
{
    Cells ring;
    GetCellsInRings(_cell, 1, ring);
    int32_t best = 0;
    int32_t bestCount = 0;
    for (const Cell cell : ring) {
        const ActorPackBubble* bubble = m_grid->Get(cell);
        if (bubble == nullptr || !HasBubbleAt(cell) || !(this->*_test)(bubble))
            continue;
        const int32_t colour = bubble->GetType().colour;
        const int32_t count = CountOnBoardOfColour(colour);
        // Strictly greater, so on a tie the colour met first in the ring stays.
        if (count > bestCount) {
            best = colour;
            bestCount = count;
        }
    }
    return best;
}

// Counts by colour alone, whatever the kind or extras, and walks all grid entries on each call.
int32_t PuzzleBoardModel::CountOnBoardOfColour(int32_t _colour) const
{
    int32_t count = 0;
    for (const auto& [cell, entry] : m_grid->GetEntries())
        if (entry.value != nullptr && entry.value->IsOnBoard() && entry.value->GetType().colour == _colour)
            ++count;
    return count;
}

// The colour comes from the hit bubble if it is kind 1 and has one, otherwise from the landing
// cell's neighbours. The four tests are in order of preference: a later one is tried only while
// the colour is still 0. The result holds every on-board cell of that colour, covered and locked
// ones included; TraceColourStrike filters those out itself.
Cells PuzzleBoardModel::GetColourTargetCells(Cell _landingCell, Cell _hitCell)
{
    int32_t colour = 0;
    const ActorPackBubble* hit = m_grid->Get(_hitCell);
    if (hit != nullptr && hit->GetType().kind == 1 && hit->GetType().colour != 0)
        colour = hit->GetType().colour;
    for (const BubbleTest test : {&PuzzleBoardModel::IsFreeColourBubble, &PuzzleBoardModel::IsCovered,
                                  &PuzzleBoardModel::IsExtra2048, &PuzzleBoardModel::IsLocked}) {
        if (colour != 0)
            break;
        colour = DominantNeighbourColour(_landingCell, test);
    }
    Cells cells;
    if (colour == 0)
        return cells;
    for (const auto& [cell, entry] : m_grid->GetEntries())
        if (entry.value != nullptr && entry.value->IsOnBoard() && entry.value->GetType().colour == colour)
            cells.Add(cell);
    return cells;
}

// Turns the hit bubble's type into one or more search patterns, runs FindBubbles for each and
// gathers the results. Bubbles are appended to _out without duplicates. Nothing is added when the
// hit cell is empty, its group is not in play or its kind is excluded.
void PuzzleBoardModel::CollectSameTypeBubbles(Cell _hitCell, std::vector<ActorPackBubble*>& _out)
{
    ActorPackBubble* hit = m_grid->Get(_hitCell);
    if (hit == nullptr || !HasBubbleAt(_hitCell) || !IsGroupInPlay(hit))
        return;
    // From here on the parent's type decides what is searched for, even if a linked child was hit.
    hit = ResolveLinkParent(hit);
    const int32_t hitKind = hit->GetType().kind;
    if (BubbleBase::IsOneOf(hitKind, kNeverCollectedKinds))
        return;
    // Several patterns may find the same bubble, so each one is looked up in _out before it is
    // added.
    const auto collect = [this, &_out](ActorPackBubble* _bubble) {
        if (IsGroupInPlay(_bubble) && std::find(_out.begin(), _out.end(), _bubble) == _out.end())
            _out.push_back(_bubble);
    };

    // Under a cover the type no longer matters: the search takes the on-board bubbles in all the
    // covered cells and skips the patterns.
    if (IsCellCovered(_hitCell)) {
        Cells covered;
        m_listener->GetHoveringBlockerCells(covered);
        for (const Cell cell : covered)
            if (ActorPackBubble* bubble = m_grid->Get(cell); bubble != nullptr && bubble->IsOnBoard())
                collect(bubble);
        return;
    }

    std::vector<BubbleType> patterns{hit->GetType()};
    const uint64_t extra = hit->GetType().flags;
    if (extra == BubbleBase::kCloudModifier) {
        // With the cloud extra, the same kind matches in any colour, and so does kind 2 without
        // extras.
        patterns[0].colour = kAny;
        patterns.push_back(BubbleType{2, kAny, 0});
    } else if (extra == BubbleBase::kHoneyModifier) {
        // The kind and the extra must still agree; only the colour is left open.
        patterns[0].colour = kAny;
    } else if (std::find(std::begin(kAnyKindExtras), std::end(kAnyKindExtras), extra) != std::end(kAnyKindExtras)) {
        patterns[0].kind = kAny;
    }
    // A copy and not a reference, because push_back below may move the patterns in memory.
    const BubbleType first = patterns[0];
    if (first.kind == 1 && std::find(std::begin(kPlainExtras), std::end(kPlainExtras), first.flags)
                               != std::end(kPlainExtras)) {
        // In the order kind, colour, flags: a hit on {1, 3, 0} keeps that pattern and adds {1, 3,
        // 256} and {1, 3, 4096}.
        for (const uint64_t other : kPlainExtras) {
            if (other == first.flags)
                continue;
            BubbleType pattern = first;
            pattern.flags = other;
            patterns.push_back(pattern);
        }
    } else if (first.kind == 44) {
        // Kind 44 matches with any extras.
        patterns[0].flags = kAnyExtra;
    }

    // A pattern open to any kind can also find bubbles outside kinds 23 to 31. If the hit bubble
    // is within that range, such finds are dropped; a hit on another kind has no such limit.
    const bool blockers = BubbleBase::IsKindRange23To31(hitKind);
    for (const BubbleType& pattern : patterns) {
        std::vector<ActorPackBubble*> found;
        FindBubbles(found, pattern, false);
        for (ActorPackBubble* bubble : found)
            if (!blockers || BubbleBase::IsKindRange23To31(bubble->GetType().kind))
                collect(bubble);
    }
}

bool PuzzleBoardModel::IsColourMatchTarget(const ActorPackBubble* _bubble) const
{
    const BubbleType& type = _bubble->GetType();
    // The cloud extra rules out any kind. The honey extra below rules out kind 1 only, so a kind 9
    // bubble with honey still matches.
    if (type.flags == BubbleBase::kCloudModifier)
        return false;
    return type.kind == 43 || BubbleBase::IsOneOf(type.kind, {68, 9, 56, 69})
           || (type.kind == 1 && type.flags != BubbleBase::kHoneyModifier);
}

// The preview.

namespace {

// The ring cells split the usual way: bubbles that pass _takes are affected,
// empty cells (and the bubbles _marks names) go to the area.
template <typename Takes, typename Marks>
void SplitRings(PuzzleBoardModel& _model, const Cells& _ring, ShotPreview& _preview, Takes _takes, Marks _marks)
{
    // The empty test comes first, so _takes and _marks are called only for cells that hold a
    // bubble. _takes wins over _marks, and a bubble that passes neither appears in no list.
    for (const Cell cell : _ring) {
        const ActorPackBubble* bubble = _model.GetPackBubbleAt(cell);
        if (!_model.HasBubbleAt(cell))
            _preview.area.Add(cell);
        else if (_takes(bubble))
            _preview.affected.Add(cell);
        else if (_marks(bubble))
            _preview.area.Add(cell);
    }
}

} // namespace

// Starts from an empty preview and fills it by shot kind; a kind without a case returns it empty.
// Ring shapes are centred on the landing cell, while aimed traces and the same-type search begin
// at the hit cell.
ShotPreview PuzzleBoardModel::TraceAim(Cell _hitCell, Cell _landingCell, int32_t _shotKind,
                                       const Engine::StraightLine& _aimSegment)
{
    ShotPreview preview;
    // Asks the whole linked group, so one such member is enough to make every cell of the group
    // count as frozen.
    const auto frozen = [this](const ActorPackBubble* _bubble) {
        return GroupHas(_bubble, &PuzzleBoardModel::IsKind21Or22);
    };
    const auto never = [](const ActorPackBubble*) { return false; };
    // Gives all the cells up to _count rings out, not just the outermost ring.
    const auto rings = [this, _landingCell](int32_t _count) {
        Cells ring;
        GetCellsInRings(_landingCell, _count, ring);
        return ring;
    };

    switch (_shotKind) {
    case 4:
        SplitRings(*this, rings(2), preview,
                   [&](const ActorPackBubble* _b) { return _b->GetType().flags != 0x10000 && !frozen(_b); }, never);
        break;
    case 6:
        TracePiercingShot(_hitCell, _aimSegment, 8, 2, preview);
        break;
    case 7:
        TracePiercingShot(_hitCell, _aimSegment, 6, 2, preview);
        // Only a trace with at least six affected cells adds the two rings, centred on the last
        // cell it added. Cells are counted here, not pierces, so linked groups can reach six with
        // fewer bubbles pierced.
        if (preview.affected.GetCount() >= 6) {
            Cells ring;
            GetCellsInRings(preview.affected[preview.affected.GetCount() - 1], 2, ring);
            for (const Cell cell : ring) {
                if (!HasBubbleAt(cell)) {
                    AddOnce(preview.area, cell);
                    continue;
                }
                Cells group;
                CollectLinkedGroup(cell, group);
                for (const Cell member : group)
                    AddOnce(preview.affected, member);
            }
        }
        break;
    case 9:
        for (const Cell cell : FindAdjacentColourGroups(_landingCell, &PuzzleBoardModel::IsColourMatchTarget))
            preview.affected.Add(cell);
        NeighbourTargets(_landingCell, preview.affected);
        break;
    case 69:
        preview.affected = NeighbourInteractionCells(_landingCell, &PuzzleBoardModel::IsColourMatchTarget);
        NeighbourTargets(_landingCell, preview.affected);
        break;
    case 13: {
        // The same two vertical rays as in the landing effect of kind 13, but here the empty cells
        // are kept as well and shown as area.
        const Vec2 centre = m_listener->GetCellPosition(_landingCell, true);
        for (const float dy : {1.0f, -1.0f}) {
            Cells occupied;
            Cells empty;
            SplitAlongSegment(centre, centre + Vec2(0.0f, dy), occupied, empty);
            preview.affected.Append(occupied);
            preview.area.Append(empty);
        }
        break;
    }
    case 33:
    case 56: {
        // These are passed as the marks below, so they show as area. A bubble that is only
        // shielded, frozen or of a core kind shows in neither list.
        const auto excepted = [&](const ActorPackBubble* _b) {
            return GroupHas(_b, &PuzzleBoardModel::IsKind51) || _b->GetType().kind == 54;
        };
        SplitRings(
            *this, rings(2), preview,
            [&](const ActorPackBubble* _b) {
                return !IsShielded(_b) && !frozen(_b) && !IsCoreKind(_b) && !excepted(_b);
            },
            excepted);
        break;
    }
    case 34:
    case 53: {
        const float y = m_listener->GetCellPosition(_landingCell, true).y;
        // The aim is not used: this is a level ray to the right at the landing cell's height,
        // starting at x = 12. It has no slope, so it can only turn at the side walls.
        TracePiercingShot(_landingCell, Engine::StraightLine(Vec2(0.0f, y), Vec2(12.0f, y)), 12, 2, preview);
        preview.area.Clear();
        break;
    }
    case 40:
        TracePiercingShot(_hitCell, _aimSegment, 4, 2, preview);
        // Frozen bubbles are taken out only after the trace, so they still use up some of the four
        // pierces. The loop runs from the end so that RemoveAt does not shift cells still to be
        // checked.
        for (uint32_t i = preview.affected.GetCount(); i-- > 0;)
            if (const ActorPackBubble* bubble = m_grid->Get(preview.affected[i]); bubble != nullptr && frozen(bubble))
                preview.affected.RemoveAt(i);
        preview.area.Clear();
        break;
    case 41: {
        // StrikeSameKind uses this same search, so a change to it moves both the preview and the
        // strike. Here each bubble is widened to all the cells of its linked group.
        std::vector<ActorPackBubble*> found;
        CollectSameTypeBubbles(_hitCell, found);
        for (const ActorPackBubble* bubble : found) {
            Cells group;
            CollectLinkedGroup(bubble->m_cell, group);
            for (const Cell member : group)
                AddOnce(preview.affected, member);
        }
        break;
    }
    case 42:
        SplitRings(*this, rings(1), preview,
                   [](const ActorPackBubble* _b) { return _b->GetType().kind == 10 || !IsShielded(_b); }, never);
        break;
    case 48:
        TraceColourStrike(_hitCell, _landingCell, preview);
        break;
    case 55: {
        // Ring order is breadth first: the cells up to ring 1 come first.
        const uint32_t inner = rings(1).GetCount();
        // Ring 1 is shown as affected because the landing effect triggers it on every draw. Rings
        // 2 and 3 trigger on only 50 and 25 of 100 draws, so they are shown as area.
        const Cells ring = rings(3);
        for (uint32_t i = 0; i < ring.GetCount(); ++i) {
            const Cell cell = ring[i];
            const ActorPackBubble* bubble = m_grid->Get(cell);
            const bool empty = !HasBubbleAt(cell);
            if (i < inner) {
                if (empty || IsCoreKind(bubble))
                    preview.area.Add(cell);
                else if (!IsShielded(bubble) && !frozen(bubble))
                    preview.affected.Add(cell);
            } else if (empty || (!IsShielded(bubble) && !frozen(bubble))) {
                preview.area.Add(cell);
            }
        }
        break;
    }
    case 59:
        SplitRings(
            *this, rings(2), preview,
            [&](const ActorPackBubble* _b) {
                return _b->GetType().kind == 10
                       || !(IsShielded(_b) || frozen(_b) || GroupHas(_b, &PuzzleBoardModel::IsKind51)
                            || _b->GetType().kind == 54);
            },
            never);
        break;
    case 61:
        // The landing effect of kind 61 calls the same method, so the affected cells here are the
        // ones it goes on to splash.
        GetRhombusCells(_landingCell, preview);
        break;
    case 70:
        // Reaches three rings and takes any bubble, matching the reach of the landing effect of
        // kind 70.
        SplitRings(*this, rings(3), preview, [](const ActorPackBubble*) { return true; }, never);
        break;
    default:
        break;
    }
    return preview;
}

// Ends in one of three ways: the hit cell alone, a single neighbour, or all free bubbles of one
// colour. Listed specials beside the landing cell are then added in each case. If the hit cell
// holds nothing, the preview stays as it was, without those specials.
void PuzzleBoardModel::TraceColourStrike(Cell _hitCell, Cell _landingCell, ShotPreview& _preview)
{
    const ActorPackBubble* target = m_grid->Get(_hitCell);
    if (target == nullptr)
        return;
    const BubbleType& type = target->GetType();
    bool colourTargets = true;
    // The boss's part is never struck itself; the strike still looks around it.
    if (type.kind != 19
        && (type.flags == BubbleBase::kCloudModifier || IsBubbleCovered(_hitCell) || IsLocked(target))) {
        // A cloud, covered or locked bubble takes the strike alone, so no colour is looked up.
        _preview.affected.Add(_hitCell);
        colourTargets = false;
    } else if (IsShielded(target) || BubbleBase::IsCountedSpecialKind(type)) {
        colourTargets = false;
        // This hit bubble gives no colour, so the neighbours do. The first test that yields a
        // colour decides: free colour bubbles open the strike to the whole board, while for the
        // other three tests only the one matching neighbour is struck.
        for (const BubbleTest test : {&PuzzleBoardModel::IsFreeColourBubble, &PuzzleBoardModel::IsCovered,
                                      &PuzzleBoardModel::IsExtra2048, &PuzzleBoardModel::IsLocked}) {
            const int32_t colour = DominantNeighbourColour(_landingCell, test);
            if (colour == 0)
                continue;
            _preview.affected.Add(FindNeighbourOfColour(_landingCell, colour, test));
            colourTargets = test == &PuzzleBoardModel::IsFreeColourBubble;
            break;
        }
    }
    if (colourTargets) {
        // The assignment replaces a neighbour added above. GetColourTargetCells picks by colour
        // alone, so the bubbles a colour strike does not reach are removed afterwards.
        _preview.affected = GetColourTargetCells(_landingCell, _hitCell);
        for (const BubbleTest test : {&PuzzleBoardModel::IsExtra2048, &PuzzleBoardModel::IsCovered,
                                      &PuzzleBoardModel::IsLocked, &PuzzleBoardModel::IsKind19})
            RemoveCellsPassing(_preview.affected, test);
    }
    // Runs after every branch above, so a strike that found no colour can still show specials that
    // touch the landing cell.
    Cells ring;
    GetCellsInRings(_landingCell, 1, ring);
    for (const Cell cell : ring) {
        const ActorPackBubble* bubble = m_grid->Get(cell);
        if (!_preview.area.Contains(cell) && HasBubbleAt(cell)
            && BubbleBase::IsOneOf(bubble->GetType().kind, kStrikeNeighbourKinds))
            _preview.affected.Add(cell);
    }
}

} // namespace Kelvane::Fizzgrove
