// The landing effects of special shots: what a shot of one of these kinds
// does to the board around the cell it came to rest in, before (or instead
// of) matching. Like the special bubbles' effects, most turn into delayed
// pack events so they sweep outward.
#include "engine/Core/Random.h"
#include "source/game/BoardEffectRules.h"
#include "source/game/BubbleInteractionTables.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PackHitEvent.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;
using Cell = PuzzleBoardModel::Cell;
using Cells = PuzzleBoardModel::Cells;

// Same-kind strike (kind 41): a covered cell is only cleared, this long after.
constexpr uint32_t kStrikeCoveredClearMs = 1000;
constexpr int32_t kGaugeResultKind = 45;
// Wildcard rhombus (kind 61): the source and what the rhombus paints turn wildcard.
constexpr BubbleBase::BubbleType kWildcard{68, 1, 0};
// Burst (kind 49): pair reactions wait this long; the plain neighbours pop two steps apart.
constexpr uint32_t kBurstPairDelayMs = 150;
constexpr int32_t kBurstStepsApart = 2;
// Scatter (kind 55): per ring, the highest draw (of 0 to 99) that triggers a bubble, and its delay.
constexpr struct {
    // A draw passes when it is at or below the limit, so rings 1, 2 and 3 trigger on 100, 50 and
    // 25 of 100 draws: a limit of 24 lets 0 to 24 through.
    int32_t limit;
    uint32_t delay;
} kScatterRings[] = {{99, 400}, {49, 800}, {24, 1200}};
// Paint (kind 57): the inner rings' paint is marked.
constexpr uint64_t kPaintMark = 256;
constexpr int32_t kPaintRings = 2;
// Kind 59 paints with this kind in colour 0 and without flags, so its inner and outer paint are
// the same.
constexpr int32_t kRainbowKind = 60;
// Colour seeds (kind 69).
constexpr uint32_t kSeedEffect = 0x4D44F4D1;
constexpr int32_t kSeedKind = 69;
constexpr int32_t kSeededKind = 9;
constexpr uint32_t kSeedDelayMs = 900;
// A neighbour is turned into a seeded bubble only when the interaction table gives this type; the
// other types end with ProcessBubbleInteraction.
constexpr uint32_t kSeedTakes = 2;
// Big blast (kind 70): a wide squash, the centre effect, then three rings 10 ms a cell apart.
constexpr int32_t kBlastSquashRadius = 10;
constexpr float kBlastSquashAmplitude = 0.15f;
constexpr uint32_t kBlastCentreEffect = 0x1688433B;
constexpr uint32_t kBlastAnimation = 0x5C02E501;
constexpr int32_t kBlastRings = 3;
constexpr float kBlastCellMs = 10.0f;

// The on-board bubble at the cell (a linked child's parent), or null.
ActorPackBubble* PlacedAt(const PuzzleBoardModel& _model, Cell _cell)
{
    // The on-board test is made on the parent, not on the child in the cell. Two cells of one
    // linked group give the same parent, so a loop over cells can meet one bubble more than once.
    ActorPackBubble* bubble = _model.ResolveLinkParent(_model.GetGrid().Get(_cell));
    return bubble != nullptr && bubble->IsOnBoard() ? bubble : nullptr;
}

// The cells exactly _ring away, in the order of the rings' walk.
Cells Ring(const PuzzleBoardModel& _model, Cell _centre, int32_t _ring)
{
    // Takes the difference of two walks: cells are listed ring by ring, so those up to _ring - 1
    // are a prefix of those up to _ring, and only the tail is kept. For _ring 2 the tail is at
    // most the 12 cells of a hex grid's second ring. _ring must be at least 1.
    Cells inner;
    _model.GetCellsInRings(_centre, _ring - 1, inner);
    Cells all;
    _model.GetCellsInRings(_centre, _ring, all);
    Cells ring;
    for (uint32_t i = inner.GetCount(); i < all.GetCount(); ++i)
        ring.Add(all[i]);
    return ring;
}

} // namespace

// Gathers the bubbles that match the touched cell and picks one outcome for each. The order of the
// tests matters: pair codes 1 and 2, gauge damage for code 4, code 6, the covered cell, and a pop
// for what is left. A code 4 bubble without a gauge falls through to the last two.
void PuzzleBoardModel::StrikeSameKind(ActorPackBubble* _source, Cell _touchedCell, BoardChangeLists& _lists)
{
    const Cell centre = _source->m_cell;
    const BubbleType source = _source->GetType();
    std::vector<ActorPackBubble*> found;
    CollectSameTypeBubbles(_touchedCell, found);
    for (ActorPackBubble* bubble : found) {
        // Earlier turns of this loop can change the board, so the state is tested here and not
        // before the loop. A linked child is passed over, so that a group is not struck once for
        // every cell it fills.
        if (bubble->m_linkType == PuzzleBoardBubble::kLinkChild || !bubble->IsOnBoard())
            continue;
        const Cell cell = bubble->m_cell;
        const BubbleType type = bubble->GetType();
        // The landing's own handling of this cell would come twice.
        if (Cells* list = _lists.KindToChangeList(type))
            list->RemoveEvery(cell);
        // Measured from where the shot rests, not from the touched cell. It sets both the delay of
        // the queued effects and the scoring pop at the end.
        const int32_t distance = CellDistance(centre, cell);
        const uint32_t delay = DistanceDelay(distance);
        const int32_t code = PackEventManager::GetPairInteraction(source, type);
        if (code == 1 || code == 2) {
            ApplyPairCode(code, bubble, source, delay, true);
            continue;
        }
        if (code == 4 && (type.kind == kGaugeResultKind || HasGaugeExtra(type))) {
            // Both values drop to zero at once, while the damage itself waits for the distance
            // delay.
            bubble->m_level = 0.0f;
            bubble->m_maxLevel = 0.0f;
            m_packEventManager->QueueDamage(bubble, delay);
            continue;
        }
        if (code == 6) {
            // Code 6 does not reach the pop below: a locked bubble gets its pair reaction, one
            // that acts as kind 2 is primed, and others stay as they are.
            if (IsLocked(bubble))
                ApplyPairCode(code, bubble, source, delay, true);
            else if (BubbleBase::ActsAsKind2(type))
                bubble->m_primed = true;
            continue;
        }
        // Only the listener is told here. The bubble under the cover is not popped by this strike.
        if (IsCellCovered(cell)) {
            m_listener->OnCellCleared(cell, kStrikeCoveredClearMs);
            m_listener->StopPulse(cell);
            continue;
        }
        BubblePopInfo info = ScoringPop(distance);
        PopBubble(bubble, info);
    }
}

// The case is chosen by the kind stored in the hit, while pair reactions use the type of the
// source itself. _lists is touched for kind 41 only. The result is true only for kind 69, when a
// turned neighbour had a colour group beside it; kinds without a case change nothing and return
// false.
bool PuzzleBoardModel::ApplyLandingEffect(ActorPackBubble* _source, const PackHitEvent& _hit,
                                          BoardChangeLists& _lists)
{
    // Cell and type are copied because some cases pop or repaint the source and still need its old
    // values afterwards.
    const Cell centre = _source->m_cell;
    const BubbleType source = _source->GetType();
    switch (_hit.bubbleType.kind) {
    case 13: {
        // The view breaks the bubble open as its line goes off, as the scatter bubble's does.
        m_listener->OnSpecialBubbleTriggered(_source, 0);
        const Engine::Vec2 position = m_listener->GetCellPosition(centre, true);
        // One ray each way. The segment is one unit long and only sets the direction, since the
        // cast runs on from its end. The empty cells are not used, and floating bubbles drop once,
        // after both rays.
        for (const float dy : {1.0f, -1.0f}) {
            Cells occupied;
            Cells empty;
            SplitAlongSegment(position, position + Engine::Vec2(0.0f, dy), occupied, empty);
            for (const Cell cell : occupied)
                RemoteHit(m_grid->Get(cell), _source);
        }
        DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
        return false;
    }
    case 41:
        StrikeSameKind(_source, _hit.touchedCell, _lists);
        return false;
    case 48: {
        // The cells serve only to find the colour: they all share it, so the first one is enough.
        // An empty list means no colour was found, and the shot then pops without a blast.
        const Cells cells = GetColourTargetCells(centre, _hit.touchedCell);
        if (cells.GetCount() > 0)
            BlastColour(m_grid->Get(cells[0])->GetType().colour, centre, 48, false);
        // Looked at again after the blast, so a source that has already left the board is not
        // popped a second time.
        if (_source->IsOnBoard()) {
            BubblePopInfo info;
            PopBubble(_source, info);
        }
        DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
        m_listener->OnBoardChanged(false);
        return false;
    }
    case 49: {
        BubblePopInfo own;
        PopBubble(_source, own);
        Cells plain;
        for (const Cell cell : Ring(*this, centre, 1)) {
            ActorPackBubble* bubble = PlacedAt(*this, cell);
            if (bubble == nullptr)
                continue;
            const int32_t code = PackEventManager::GetPairInteraction(source, bubble->GetType());
            // Codes 1 to 3 react after the pair delay. Kind 1 with code 0, and whatever has code
            // 5, waits for the second loop; the rest of the ring is left alone.
            if (code >= 1 && code <= 3)
                ApplyPairCode(code, bubble, source, kBurstPairDelayMs, false);
            else if ((code == 0 && bubble->GetType().kind == 1) || code == 5)
                plain.Add(cell);
        }
        // k counts only the plain neighbours, so other cells in the ring leave no pause: three of
        // them get 0, 2 and 4 steps. The bubble is looked up again because an earlier pop may have
        // removed it, but the time bonus is reported either way.
        for (uint32_t k = 0; k < plain.GetCount(); ++k) {
            const int32_t steps = kBurstStepsApart * int32_t(k);
            m_listener->OnTimeBonus(plain[k], steps);
            if (ActorPackBubble* bubble = PlacedAt(*this, plain[k])) {
                BubblePopInfo info;
                info.delaySteps = steps;
                info.releasesCritters = false;
                PopBubble(bubble, info);
            }
        }
        return false;
    }
    case 55: {
        int32_t ring = 1;
        for (const auto& [limit, delay] : kScatterRings) {
            const Cells cells = Ring(*this, centre, ring++);
            for (uint32_t i = cells.GetCount(); i-- > 0;) {
                ActorPackBubble* bubble = PlacedAt(*this, cells[i]);
                // The draw comes after the null test, so an empty cell uses up no random number.
                if (bubble != nullptr && Engine::RandomRange(0, 100) <= limit)
                    TriggerPlainBubble(bubble, delay);
            }
        }
        m_listener->OnSpecialBubbleTriggered(_source, 0);
        BubblePopInfo info;
        PopBubble(_source, info);
        return false;
    }
    case 57:
    case 59: {
        BubbleType paint = _hit.bubbleType.kind == 57 ? GetPaintType() : BubbleType{kRainbowKind, 0, 0};
        if (_hit.bubbleType.kind == 57)
            paint.flags |= kPaintMark;
        // If GetPaintType returns no flags, kind 57 paints with flags 256 inside and 0 outside.
        BubbleType outerPaint = paint;
        outerPaint.flags &= ~kPaintMark;
        const uint32_t inner = [&] {
            Cells cells;
            GetCellsInRings(centre, 1, cells);
            return cells.GetCount();
        }();
        Cells cells;
        GetCellsInRings(centre, kPaintRings, cells);
        // The walk goes ring by ring, so an index below the count for ring 1 means an inner cell,
        // which gets the marked paint.
        for (uint32_t i = 0; i < cells.GetCount(); ++i) {
            if (ActorPackBubble* bubble = PlacedAt(*this, cells[i]))
                SplashBubble(bubble, centre, source, i < inner ? paint : outerPaint);
        }
        _source->SetType(paint);
        if (m_listener->IsScrolling())
            m_listener->OnBubbleChanged(_source, centre, false);
        m_listener->OnBoardChanged(false);
        return false;
    }
    case 61: {
        m_packEventManager->QueueGridBubbleChange(centre, kWildcard, 0);
        ShotPreview rhombus;
        GetRhombusCells(centre, rhombus);
        // Only the affected cells are read: empty cells, and the bubbles GetRhombusCells leaves
        // out, are not painted.
        for (const Cell cell : rhombus.affected) {
            if (ActorPackBubble* bubble = PlacedAt(*this, cell))
                SplashBubble(bubble, centre, source, kWildcard);
        }
        return false;
    }
    case 69: {
        m_listener->PlayCellAnimation(kSeedEffect, centre, 0);
        bool found = false;
        for (const Cell cell : Ring(*this, centre, 1)) {
            ActorPackBubble* bubble = PlacedAt(*this, cell);
            if (bubble == nullptr || bubble->GetType().kind == kSeedKind)
                continue;
            const uint32_t type = BubbleInteractionTables::GetInteractionType(
                BubbleInteractionTables::NeighbourInteractionTypes(), bubble->GetType());
            ProcessBubbleInteraction(type, bubble, BubbleType{kSeededKind, 0, 0}, 0.0f);
            if (type != kSeedTakes)
                continue;
            // The search has to come before SetType, while the bubble still has its old type. Once
            // one group is found, the remaining neighbours are turned without a search.
            found = found || !FindAdjacentColourGroups(bubble->m_cell, &PuzzleBoardModel::IsColourBubble).empty();
            bubble->SetType(BubbleType{kSeededKind, 0, 0});
            m_heldBubbles.push_back(bubble);
        }
        // Queued only after the whole ring has been turned, so the held bubbles share one delay.
        for (ActorPackBubble* held : m_heldBubbles)
            m_packEventManager->QueueActivate(held, false, true, kSeedDelayMs);
        m_packEventManager->QueueBurst(_source, 0, false);
        return found;
    }
    case 70: {
        m_listener->SquashPack(centre, kBlastSquashRadius, kBlastSquashAmplitude);
        const Engine::Vec2 position = m_listener->GetCellPosition(centre, true);
        m_listener->OnBlastCentre(position, source, kBlastCentreEffect);
        // The view or its node may be missing; then only the flash is left out and the blast goes
        // on.
        if (PackBubbleView* view = _source->GetPackBubbleView()) {
            if (BubbleGraphicsNode* node = view->GetGraphicsNode())
                node->PlayFlashAnimation(kBlastAnimation, false);
        }
        Cells cells;
        GetCellsInRings(centre, kBlastRings, cells);
        // Empty cells count too, so the blast sweeps out evenly.
        for (uint32_t k = 0; k < cells.GetCount(); ++k) {
            if (ActorPackBubble* bubble = PlacedAt(*this, cells[k])) {
                const uint32_t type = BubbleInteractionTables::GetInteractionType(
                    BubbleInteractionTables::BlastInteractionTypes(), bubble->GetType());
                // The bubble at index 7 of the walk reacts after 70 ms. Each bubble is passed its
                // own type here, where kind 69 passes the seeded type.
                ProcessBubbleInteraction(type, bubble, bubble->GetType(), kBlastCellMs * float(k));
            }
        }
        DropFloatingBubbles(position);
        return false;
    }
    default: return false;
    }
}

} // namespace Kelvane::Fizzgrove
