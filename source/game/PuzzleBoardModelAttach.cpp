// Landing a shot: attaching it, its neighbourhood, its match, the attach
// tests and the colour-group query.
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PackHitEvent.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/PackBubblePool.h"
#include "source/map/ProgressLogic.h"
#include "source/TQNUsers/TQNPlayer.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;
using eList = BoardChangeLists::eList;

// The profile statistic of shots a spiked bubble swallowed.
constexpr int32_t kStatShotsSwallowed = 15;
constexpr int32_t kPrimedSound = 308;
// Taken from the level once per visited neighbour. Children resolve to their parent first, so a
// boss parent reached through two of its children loses 0.4 in one landing.
constexpr float kBossWear = 0.2f;
// Start marker of a kind-14 bubble that the player did not fire. TickCountdowns lowers the marker
// before it looks at it, so 4 gives three pulsing ticks (3, 2, 1) and the gathering on the fourth.
constexpr int32_t kNonPlayerCountdown = 4;
// Popping the shot itself.
constexpr int32_t kShotStyle = 4;

bool HasKind(int32_t _kind, std::initializer_list<int32_t> _kinds)
{
    return BubbleBase::IsOneOf(_kind, _kinds);
}

bool AnyList(const BoardChangeLists& _lists, std::initializer_list<eList> _which)
{
    return std::any_of(_which.begin(), _which.end(), [&_lists](eList _list) { return _lists.Has(_list); });
}

} // namespace

// Gives the list that a neighbour of this descriptor belongs in, or null when it belongs in none.
// The kind is looked at before the flags, so a kind-14 bubble with flags 0x8000 goes to the
// kind-14 list alone. The pointer leads into this object and must not outlive it.
BoardChangeLists::Cells* BoardChangeLists::KindToChangeList(const BubbleType& _type)
{
    switch (_type.kind) {
    case 14: return &lists[eList_Kind14];
    case 9:
    case 69: return &lists[eList_Kind9And69];
    case 10: return &lists[eList_Kind10];
    case 11: return &lists[eList_Kind11];
    case 64: return &lists[eList_Kind64];
    case 36: return &lists[eList_Kind36];
    case 37: return &lists[eList_Kind37];
    case 38: return &lists[eList_Kind38];
    case 5: return &lists[eList_Kind5];
    case 12: return &lists[eList_Kind12];
    case 44: return &lists[eList_Kind44];
    case 45: return &lists[eList_Kind45];
    case 46: return &lists[eList_Kind46];
    case 47: return &lists[eList_Kind47];
    case 51: return &lists[eList_Kind51];
    case 54: return &lists[eList_Kind54];
    case 65: return &lists[eList_Kind65];
    case 68: return &lists[eList_Kind68];
    default: break;
    }
    // Flags are compared as a whole, not masked: 0x8001 or 0xC000 matches neither test and yields
    // null.
    if (_type.flags == 0x8000)
        return &lists[eList_Flags8000];
    if (_type.flags == 0x4000)
        return &lists[eList_Flags4000];
    return nullptr;
}

// May return an actor that is already on the board, so the caller has to test IsOnBoard before
// using it. A fresh actor reaches the listener before it has been given a type; the caller sets
// the type and the on-board flag.
ActorPackBubble* PuzzleBoardModel::TakeBubbleAt(Cell _cell)
{
    if (ActorPackBubble* bubble = m_grid->Get(_cell))
        return bubble;
    ActorPackBubble* bubble = m_actorPool->Acquire(int32_t(_cell.Pack()));
    m_grid->At(_cell) = {bubble, false};
    m_listener->OnBubbleCreated(_cell, bubble);
    return bubble;
}

// Overwrites whatever the grid holds at the cell, so callers check first that the cell has no
// actor. The bubble is not marked as on the board here; LandAtTop does that itself after the call.
ActorPackBubble* PuzzleBoardModel::CreateBubbleAt(Cell _cell, const Engine::Vec2& _position, const BubbleType& _type)
{
    ActorPackBubble* bubble = m_actorPool->Acquire(int32_t(_cell.Pack()));
    m_grid->At(_cell) = {bubble, false};
    bubble->SetType(_type);
    bubble->BubbleBase::SetPosition(_position.x, _position.y);
    // The direction is picked before the listener hears of the bubble, so a kind-65 bubble is
    // announced already aimed.
    if (_type.kind == 65)
        PickDirection(bubble);
    m_listener->OnBubbleCreated(_cell, bubble);
    AddToKindList(bubble);
    return bubble;
}

// Order matters throughout. The neighbours are recorded first, then the shot kind's effect runs,
// then the match, and only after these the recorded reactions, the queued pack events and the
// drop. The countdowns come last, so they tick on the board that the shot has left behind.
void PuzzleBoardModel::AttachShotBubble(const PackHitEvent& _hit, Cell _cell, int32_t _style)
{
    // Recorded even when the landing is then refused, because GetPaintType and later effects work
    // from the latest shot and its colour.
    m_lastShotType = m_listener->GetCurrentShotType();
    m_paintFallback = BubbleType{1, m_listener->GetCurrentColour(), 0};
    if (ListOfKind(65)->GetCount() > 0)
        m_kind65Seen = true;
    BoardChangeLists lists;
    m_lastShotPosition = _hit.cellCentre;

    ActorPackBubble* bubble = TakeBubbleAt(_cell);
    // An occupied cell refuses the shot: no scan, no match and no countdown tick follow.
    if (bubble->IsOnBoard())
        return;
    bubble->Revive();
    bubble->SetType(_hit.bubbleType);
    bubble->SetOnBoard(true);
    m_listener->OnShotAttached(_cell, _hit.targetCell, _hit.cellCentre, _hit.direction, _hit.shotValue);
    const BubbleType shot = _hit.bubbleType;

    // The boss and endless-level launchers' shots only settle.
    if (!_hit.playerFlag) {
        // The cell of a kind-14 bubble is not entered in m_countdownCells here. It starts ticking
        // when a later player shot lands beside it and the scan lists it.
        if (shot.kind == 25)
            bubble->m_linkType = PuzzleBoardBubble::kLinkParent;
        else if (shot.kind == 14)
            bubble->SetType(BubbleType{14, shot.colour, shot.flags, uint16_t(kNonPlayerCountdown)});
        else if (BubbleBase::ActsAsKind2(shot))
            bubble->SetType(BubbleType{1, m_listener->GetCurrentColour(), BubbleBase::kCloudModifier, 0});
        m_listener->OnBubbleAttached(_cell, bubble);
        return;
    }

    // OnLandingNeighbour fills the lists before any effect runs, so they describe the
    // neighbourhood as the shot met it. A listed cell may have changed by the time it is used,
    // which is why the countdown code below looks at its cell again.
    m_grid->Crawl(_cell, m_landingScanCrawler.get(), GetFirstLiveRow(), &lists);
    CountDownSpreaders();
    m_listener->OnBubbleAttached(_cell, bubble);
    Cell coveredCell;
    const bool covered = ScanCoveredAround(_cell, coveredCell);

    // The shot kind's landing effect.
    switch (shot.kind) {
    case 4:
    case 42: {
        // Explode is told to do the drop itself, so this case leaves lists.dropCheck alone. Kinds
        // 33 and 56 ask for the common drop at the end instead, and kinds 34 and 53 drop at once
        // with no point to fall away from.
        PuzzleBoardExplosionData blast(_cell, bubble->GetType(), shot.kind == 4 ? 2 : 1, 0);
        blast.bubble = bubble;
        Explode(blast, true);
        break;
    }
    case 33:
    case 56:
        ActivateKind37(bubble);
        lists.dropCheck = true;
        break;
    case 34:
    case 53:
        ActivateKind11(bubble);
        DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
        break;
    case 41:
        ApplyLandingEffect(bubble, _hit, lists);
        // The effect may already have taken the shot off the board; the test keeps it from being
        // popped twice.
        if (bubble->IsOnBoard()) {
            BubblePopInfo info;
            PopBubble(bubble, info);
        }
        lists.dropCheck = true;
        break;
    case 13:
    case 48:
    case 49:
    case 55:
    case 57:
    case 59:
    case 61:
    case 70: ApplyLandingEffect(bubble, _hit, lists); break;
    default: break;
    }
    // With these two lists emptied, kind-5 and kind-44 neighbours are not acted on by
    // ApplyBoardChanges after the effect, and they no longer count as reacting below.
    if (HasKind(shot.kind, {33, 56, 4, 42, 57, 59, 70})) {
        lists[BoardChangeLists::eList_Kind5].Clear();
        lists[BoardChangeLists::eList_Kind44].Clear();
    }

    bool special = false;
    bool match = false;
    // Kinds 1, 48 and 9 go through the match crawl. Kind 48 has already had its strike, so it
    // matches on what the strike left. Kind 9 first clears the colour groups around it, and its
    // result in special keeps it out of the no-match branch even when the crawl finds nothing.
    if (shot.kind == 1 || shot.kind == 48) {
        match = true;
    } else if (shot.kind == 9) {
        m_heldBubbles.clear();
        bubble->SetPlayerTriggered(true);
        special = ClearAdjacentColourGroups(bubble);
        match = true;
    } else if (shot.kind == 69) {
        m_heldBubbles.clear();
        special = ApplyLandingEffect(bubble, _hit, lists);
    }
    bool matched = false;
    if (match) {
        // The crawler is shared with FindAdjacentColourGroups, so its reference and colour are set
        // right before each crawl, and its results hold only until the next one.
        m_matchCrawler->m_reference = shot;
        m_matchCrawler->m_matchColour = shot.colour;
        m_grid->Crawl(_cell, m_matchCrawler.get(), GetFirstLiveRow(), nullptr);
        matched = m_matchCrawler->m_matched;
    }

    const bool effectKind = BubbleBase::IsPoppableKind(shot.kind);
    // Starting as true keeps these kinds from being swallowed by a neighbour or popped for landing
    // outside the rows.
    bool consumed = HasKind(shot.kind, {40, 62, 63, 4, 9, 13, 34, 41, 42, 48, 49, 53, 55, 69, 70});
    if (matched) {
        lists.dropCheck = true;
        // Counted before ResolveMatch, which works on the same crawler and may change its list.
        const int32_t collected = int32_t(m_matchCrawler->m_collected.size());
        m_matchCrawler->ResolveMatch(_cell, false, _hit.bounces, _style);
        m_listener->OnMatch(_hit.cellCentre, shot, collected, _hit.bounces, 0);
    } else if (!special) {
        using L = BoardChangeLists;
        const bool reacts = AnyList(lists, {L::eList_Kind11, L::eList_Kind64, L::eList_Kind65, L::eList_Kind36,
                                            L::eList_Kind38, L::eList_Kind37, L::eList_Kind5, L::eList_Kind46,
                                            L::eList_Kind44});
        // The listener hears of a miss only when neither the shot nor a neighbour has an effect of
        // its own. A plain shot beside nothing but a kind-10 bubble reports a miss with quiet
        // false, and is then swallowed.
        if (!effectKind && !reacts && shot.kind != 41) {
            const bool quiet = !AnyList(lists, {L::eList_Flags4000, L::eList_Flags8000, L::eList_Kind12,
                                                L::eList_Kind10, L::eList_Kind45, L::eList_Kind47});
            m_listener->OnNoMatch(shot, _cell, quiet);
        }
        if (lists.Has(L::eList_Kind14)) {
            const Cell countdown = lists[L::eList_Kind14][0];
            // Checked again because the effect may have replaced the bubble since the scan. A cell
            // added here ticks in this same landing, so a marker of 4 is 3 when the method
            // returns.
            const ActorPackBubble* there = m_grid->Get(countdown);
            if (there != nullptr && there->GetType().kind == 14 && !m_countdownCells.Contains(countdown))
                m_countdownCells.Add(countdown);
        }
        if (!consumed) {
            // Kind 10 wins over kinds 46 and 47 when both are adjacent, and is the only one of
            // them that counts in the player's profile.
            if (lists.Has(L::eList_Kind10)) {
                SwallowShot(bubble, true);
                consumed = true;
            } else if (lists.Has(L::eList_Kind46) || lists.Has(L::eList_Kind47)) {
                SwallowShot(bubble, false);
                consumed = true;
            } else if (_cell.y < 0 || _cell.y + m_forecaster->GetRowShift() >= kForecastRows) {
                // Outside the rows the board can hold.
                PopWithStyle(bubble, kShotStyle, true);
                consumed = true;
            }
        }
    }

    bool dropsNeeded = false;
    ApplyBoardChanges(lists, consumed, dropsNeeded, shot);
    if (dropsNeeded) {
        if (ClearMarkedBubbles())
            lists.dropCheck = true;
        // A shot that reached the board changes without a match or an effect of its own goes too,
        // if it is still there.
        if (!consumed && !matched && !special && bubble->IsOnBoard()) {
            BubblePopInfo info;
            info.notifiesCell = false;
            info.countsStatistics = true;
            PopBubble(bubble, info);
        }
    }
    // A forced pass with no time elapsed. It runs before the drop so that groups left hanging by
    // bubbles it removes fall in this landing and not a later one.
    m_packEventManager->Update(0, true);
    if (lists.dropCheck)
        DropFloatingBubbles(_hit.cellCentre);
    if (covered) {
        for (const Cell cell : m_coverCrawler->m_coveredCells)
            m_listener->OnCoveredCellHit(cell);
    }
    // True means that no countdown ran out. When one did, GatherBubblesAt has taken over the board
    // and this notice is not sent.
    if (TickCountdowns())
        m_listener->OnBoardChanged(false);
}

void PuzzleBoardModel::OnLandingNeighbour(ActorPackBubble* _bubble, void* _lists)
{
    auto& lists = *static_cast<BoardChangeLists*>(_lists);
    // A linked group is handled through its parent, so touching several of its children still
    // lists one cell; the Contains test below drops the repeats.
    ActorPackBubble* bubble = ResolveLinkParent(_bubble);
    if (bubble == nullptr)
        return;
    if (BoardChangeLists::Cells* list = lists.KindToChangeList(bubble->GetType())) {
        if (!list->Contains(bubble->m_cell))
            list->Add(bubble->m_cell);
    }
    // Separate from the listing above: a bubble can be listed for its kind or flags and be primed
    // or worn down as well.
    if (BubbleBase::ActsAsKind2(bubble->GetType())) {
        bubble->m_primed = true;
        PlaySound(kPrimedSound);
        lists.dropCheck = true;
    } else if (IsBossKind(bubble->GetType().kind)) {
        bubble->m_level -= kBossWear;
    }
}

// Runs once for each player shot that settles. A marker of 3 goes to 2 and then 1 on the first two
// landings, and the third landing queues the activation.
void PuzzleBoardModel::CountDownSpreaders()
{
    BubbleList& flowers = *ListOfKind(51);
    BubbleList& splashFlowers = *ListOfKind(54);
    if (flowers.GetCount() == 0 && splashFlowers.GetCount() == 0)
        return;
    const int16_t firstRow = GetFirstLiveRow();
    for (BubbleList* list : {&flowers, &splashFlowers}) {
        // A copy: an activation may take a flower off its list.
        const BubbleList bubbles = *list;
        for (ActorPackBubble* bubble : bubbles) {
            // Bubbles above the first live row keep their count until they scroll into play.
            if (bubble->m_cell.y < firstRow)
                continue;
            BubbleType type = bubble->GetType();
            if (uint8_t(type.marker) == 1) {
                m_packEventManager->QueueActivate(bubble, true, false, 0);
            } else {
                type.marker = uint8_t(type.marker - 1);
                bubble->SetType(type);
            }
        }
    }
}

// Returns true when no countdown expired. A cell leaves the list here only when it holds a bubble
// of another kind; one that is off the board, above the first live row or without an actor is
// passed over and stays listed.
bool PuzzleBoardModel::TickCountdowns()
{
    bool noneExpired = true;
    // Iterates over a copy, since Remove below changes the member list during the loop.
    const Cells cells = m_countdownCells;
    for (const Cell cell : cells) {
        if (!IsInsideBoard(cell) || cell.y < GetFirstLiveRow())
            continue;
        ActorPackBubble* bubble = m_grid->Get(cell);
        if (bubble == nullptr)
            continue;
        BubbleType type = bubble->GetType();
        if (type.kind != 14) {
            m_countdownCells.Remove(cell);
            continue;
        }
        // The guard stops the unsigned marker from wrapping from 0 to 255. A bubble already at 0
        // counts as expired on this tick too.
        if (uint8_t(type.marker) > 0) {
            type.marker = uint8_t(type.marker - 1);
            bubble->SetType(type);
        }
        // The pulse starts at 3 with 1000 and quickens to 500 and 250. Other values stop it: those
        // still above 3, where it has yet to begin, and 0, where the gathering follows.
        switch (uint8_t(type.marker)) {
        case 3: m_listener->PulseCountdown(cell, 1000, 0, 1.0f, 1.1f); break;
        case 2: m_listener->UpdateCountdownPulse(cell, 500, 1.0f, 1.1f); break;
        case 1: m_listener->UpdateCountdownPulse(cell, 250, 1.0f, 1.1f); break;
        default: m_listener->StopPulse(cell); break;
        }
        m_listener->OnBubbleAttached(cell, bubble);
        if (uint8_t(type.marker) == 0) {
            GatherBubblesAt(cell);
            noneExpired = false;
        }
    }
    return noneExpired;
}

// The flag governs only the profile counters and the cell notice; info.countsStatistics is set
// either way.
void PuzzleBoardModel::SwallowShot(ActorPackBubble* _bubble, bool _statistics)
{
    BubblePopInfo info;
    info.style = kShotStyle;
    info.countsStatistics = true;
    if (_statistics) {
        info.notifiesCell = false;
        // A board without a profile (the board's own tests) counts nothing.
        if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer()) {
            player->IncrementStat(kStatShotsSwallowed, 1);
            player->AddDailyStat(DailyChallengesSaveData::kDaily_BubblesPoppedOnSpikes, 1);
        }
    }
    PopBubble(_bubble, info);
}

void PuzzleBoardModel::PopWithStyle(ActorPackBubble* _bubble, int32_t _style, bool _notifiesCell)
{
    BubblePopInfo info;
    info.style = _style;
    info.notifiesCell = _notifiesCell;
    info.countsStatistics = true;
    PopBubble(_bubble, info);
}

// Power shots.

void PuzzleBoardModel::HitWithPowerShot(Cell _cell, const BubbleType& _type, const Engine::Vec2& _position,
                                        int32_t _bounces)
{
    m_lastShotType = m_listener->GetCurrentShotType();
    m_paintFallback = BubbleType{1, m_listener->GetCurrentColour(), 0};
    ActorPackBubble* bubble = m_grid->Get(_cell);
    if (bubble == nullptr)
        return;
    // The shot itself never enters the grid here. What happens depends on the interaction code of
    // the shot and the bubble it touches; a code without a case, such as 3, leaves the bubble as
    // it is.
    switch (PackEventManager::GetPairInteraction(_type, bubble->GetType())) {
    case 0:
    case 5:
        // A link parent is popped through PopBubble with default settings. A boss part that is not
        // a parent returns at once, so it causes no drop either.
        if (bubble->m_linkType == PuzzleBoardBubble::kLinkParent) {
            BubblePopInfo info;
            PopBubble(bubble, info);
        } else if (IsBossKind(bubble->GetType().kind)) {
            return;
        } else {
            // A queued activation is withdrawn first, so that it cannot fire later for a bubble
            // that has already popped.
            if (m_packEventManager->HasPendingActivation(bubble))
                m_packEventManager->RemoveEventForBubble(bubble);
            PopByPower(bubble, _position, _bounces, 1, 0);
        }
        DropFloatingBubbles(_position);
        break;
    case 1: m_packEventManager->QueueActivate(bubble, true, true, 0); break;
    case 2: m_packEventManager->QueuePackBurst(bubble, true, true, 0, m_listener->GetTransformValue()); break;
    case 4:
        if (ActorPackBubble* parent = ResolveLinkParent(bubble)) {
            // Both levels are set to zero before the damage is queued, so the event finds the
            // parent with nothing left. A hit on a linked child lands on its parent.
            parent->m_level = 0.0f;
            parent->m_maxLevel = 0.0f;
            m_packEventManager->QueueDamage(parent, 0);
        }
        break;
    default: break;
    }
}

void PuzzleBoardModel::PopByPower(ActorPackBubble* _bubble, const Engine::Vec2& _position, int32_t _delaySteps,
                                  int32_t _style, int32_t _effectArg)
{
    if (!_bubble->IsOnBoard())
        return;
    const Cell cell = _bubble->m_cell;
    // Taken off the board before the pop, so a further call for the same bubble during it returns
    // at the guard above. The cell was copied beforehand because the calls below need it whatever
    // the pop does to the bubble.
    _bubble->SetOnBoard(false);
    BubblePopInfo info;
    info.delaySteps = _delaySteps;
    info.style = _style;
    info.effectArg = _effectArg;
    info.awardsScore = true;
    PopBubble(_bubble, info);
    m_listener->OnCellCleared(cell, 1000);
    m_listener->StopPulse(cell);
    // Emptied only after PopBubble, which still needs the bubble's own descriptor.
    _bubble->SetType(BubbleBase::kEmptyType);
    m_lastHitPosition = _position;
    // Asks for a drop at the end of the frame, so a caller that does not drop by itself still gets
    // its floating bubbles released.
    m_dropCheckPending = true;
}

// Attach tests.

bool PuzzleBoardModel::HasSideNeighbour(Cell _cell)
{
    // For column 0 this asks about column -1 and relies on IsOnBoardAt to answer for it; the right
    // side is checked against the width here.
    if (IsOnBoardAt({short(_cell.x - 1), _cell.y}))
        return true;
    return _cell.x + 1 < m_gridSize.width && IsOnBoardAt({short(_cell.x + 1), _cell.y});
}

bool PuzzleBoardModel::CanAttachAt(Cell _cell)
{
    const int16_t shift = m_forecaster->GetRowShift();
    // With fewer than two rows shifted and no row offset, any cell will do. Otherwise the cell
    // needs support from a side neighbour, from the same column in the row above, or from the
    // forecast.
    if ((shift < 2 && m_rowOffset <= 0) || HasSideNeighbour(_cell))
        return true;
    if (m_rowOffset > 0 && _cell.y > 0)
        return HasBubbleAt({_cell.x, short(_cell.y - 1)});
    // Reached with a shift of 0 only for the top row under a positive row offset: there is no
    // forecast row above to hang from.
    if (shift == 0)
        return false;
    return ForecastHasBubbleAbove(_cell.x);
}

// Tries in turn a cell further up the column, the forecast rows above the board, and finally row
// 0. Only kinds 9 and 69 are refused.
bool PuzzleBoardModel::LandAtTop(Cell _cell, const BubbleType& _type)
{
    if (_type.kind == 9 || _type.kind == 69)
        return false;
    if (m_rowOffset >= 1) {
        // Climbs from the row above the landing cell. The first attachable cell without an actor
        // takes the bubble, as does an empty one with a side neighbour. An occupied one without
        // side neighbours sends the bubble back to the landing cell. Other combinations keep
        // climbing.
        for (int16_t row = int16_t(_cell.y - 1); row >= 0; --row) {
            const Cell cell{_cell.x, row};
            if (!CanAttachAt(cell))
                continue;
            ActorPackBubble* bubble = m_grid->Get(cell);
            if (bubble == nullptr) {
                CreateBubbleAt(cell, m_listener->GetCellPosition(cell, true), _type)->SetOnBoard(true);
                return true;
            }
            const bool empty = bubble->GetType() == BubbleBase::kEmptyType;
            if (empty && HasSideNeighbour(cell)) {
                bubble->SetType(_type);
                bubble->SetOnBoard(true);
                return true;
            }
            if (!empty && !HasSideNeighbour(cell)) {
                ActorPackBubble* landing = m_grid->Get(_cell);
                if (landing == nullptr)
                    landing = CreateBubbleAt(_cell, m_listener->GetCellPosition(_cell, true), _type);
                landing->SetType(_type);
                landing->SetOnBoard(true);
                return true;
            }
        }
    }
    const int16_t shift = m_forecaster->GetRowShift();
    if (shift > 0) {
        const int16_t column = int16_t(std::clamp<int32_t>(_cell.x, 1, m_gridSize.width - 1));
        // Row shift - 1 is the forecast row just above the board: with a shift of 5, row 4. Column
        // 0 is moved to 1 by the clamp. When the column takes nothing, the bubble falls through to
        // row 0.
        if (m_forecaster->DropIntoColumn({column, int16_t(shift - 1)}, _type))
            return true;
    }
    const Cell top{_cell.x, 0};
    ActorPackBubble* bubble = m_grid->Get(top);
    if (bubble == nullptr)
        bubble = CreateBubbleAt(top, m_listener->GetCellPosition(top, true), _type);
    // The last resort replaces whatever row 0 holds in this column.
    bubble->SetType(_type);
    bubble->SetOnBoard(true);
    return true;
}

// The colour groups around a cell.

std::vector<PuzzleBoardModel::Cell> PuzzleBoardModel::FindAdjacentColourGroups(Cell _cell, BubbleTest _test)
{
    std::vector<Cell> cells;
    for (int32_t direction = 1; direction <= 6; ++direction) {
        const Cell neighbour = m_grid->GetNeighbourCell(_cell, direction);
        const ActorPackBubble* bubble = m_grid->Get(neighbour);
        if (bubble == nullptr || !IsInsideBoard(neighbour) || !(this->*_test)(bubble))
            continue;
        const int32_t colour = bubble->GetType().colour;
        // Each neighbour gets a crawl in its own colour. The crawler's m_matched is not consulted,
        // so a group too small for a match is still returned. Callers lose the results of any
        // earlier match crawl.
        m_matchCrawler->m_reference = BubbleType{1, colour, 0};
        m_matchCrawler->m_matchColour = colour;
        m_grid->Crawl(neighbour, m_matchCrawler.get(), GetFirstLiveRow(), nullptr);
        for (const ActorPackBubble* member : m_matchCrawler->m_collected) {
            // Two neighbours may belong to the same group, which is then crawled twice; the search
            // keeps each cell in the result once.
            if ((this->*_test)(member) && std::find(cells.begin(), cells.end(), member->m_cell) == cells.end())
                cells.push_back(member->m_cell);
        }
    }
    // Removed at the end and not during the crawls, so a kind-9 bubble can still connect the
    // members of a group.
    std::erase_if(cells, [this](Cell _at) { return GetKindAt(_at) == 9; });
    return cells;
}

// Covered cells.

bool PuzzleBoardModel::IsCellCovered(Cell _cell)
{
    return m_listener->IsCoveredByBlocker(_cell);
}

bool PuzzleBoardModel::IsBubbleCovered(Cell _cell)
{
    // Replaces the covered cells left in the crawler by an earlier ScanCoveredAround.
    m_grid->Crawl(_cell, m_coverCrawler.get(), GetFirstLiveRow(), nullptr);
    const auto& covered = m_coverCrawler->m_coveredCells;
    return std::find(covered.begin(), covered.end(), _cell) != covered.end();
}

// The out parameter travels through the crawl to OnCoveredCellVisited, which overwrites it on each
// visit, so the last covered cell stays. It is left untouched when none is found.
bool PuzzleBoardModel::ScanCoveredAround(Cell _cell, Cell& _coveredCell)
{
    m_grid->Crawl(_cell, m_coverCrawler.get(), GetFirstLiveRow(), &_coveredCell);
    return m_coverCrawler->m_found;
}

void PuzzleBoardModel::OnCoveredCellVisited(ActorPackBubble* _bubble, void* _cell)
{
    // Null when the crawl came from IsBubbleCovered, which reads the crawler's list instead.
    if (_cell != nullptr)
        *static_cast<Cell*>(_cell) = _bubble->m_cell;
}

} // namespace Kelvane::Fizzgrove
