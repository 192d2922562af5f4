/*
 * Runs a puzzle board on its own and writes down what it tells its listener. The listener turns
 * notifications into text lines through Note, also keeps pops and releases in full, and answers
 * queries from the geometry, the covered list or fixed values. The rig wires geometry, listener,
 * model and logic together; a test fills it with Load or LoadLevel, calls Shoot, then Settle to
 * let the consequences play out. ReplayLevel chains these steps for a list of shots and returns a
 * hash of the final board.
 */
#include "source/game/tests/BoardTesting.h"

#include "source/game/BoardHash.h"
#include "source/game/BubbleLinkHelper.h"
#include "source/game/base/ActorPackBubble.h"

#include <cstdlib>
#include <sstream>

namespace Kelvane::Fizzgrove::Testing {

namespace {

// Time step that Settle feeds to the board's timers; 10 passes advance them by 160 ms.
constexpr int32_t kFrameMs = 16;
// The board's left edge as the level places it on a 640-pixel view.
const Engine::Vec2 kBoardOrigin(-57.0f, 50.0f);

// Writes kind and colour, such as 1/3, and leaves the flags out, so bubbles that differ only in
// flags give equal lines.
std::string Text(const BubbleType& _type)
{
    return std::to_string(_type.kind) + "/" + std::to_string(_type.colour);
}

// Reads the first run of digits in the name: a name such as map12_3 gives 12, because atoi stops
// at the underscore. A name without digits gives 0.
int32_t LevelNumberOf(const std::string& _name)
{
    const size_t digits = _name.find_first_of("0123456789");
    return digits == std::string::npos ? 0 : std::atoi(_name.c_str() + digits);
}

} // namespace

std::string ToString(Cell _cell)
{
    return "(" + std::to_string(_cell.x) + "," + std::to_string(_cell.y) + ")";
}

// The recording listener.

std::vector<std::string> RecordingBoardListener::Lines(const std::string& _prefix) const
{
    // This is a plain prefix test, so OnBoardChange also picks up the OnBoardChanged lines. End
    // the prefix with a space to tell them apart. An empty prefix returns all lines.
    std::vector<std::string> lines;
    for (const std::string& line : calls) {
        if (line.compare(0, _prefix.size(), _prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}

// Empties what was recorded but leaves record and covered alone, since those are settings and not
// results.
void RecordingBoardListener::Clear()
{
    calls.clear();
    pops.clear();
    releases.clear();
}

// Gives the bubble its shape and physics body and moves it to the unrotated position of its cell.
// The callers run it outside Note, because the body is part of the board's state and not of the
// log. A bubble of kind 0 is left as it is.
void RecordingBoardListener::PlaceBody(ActorPackBubble* _bubble, Cell _cell)
{
    if (_bubble->GetType().kind == 0)
        return;
    _bubble->UpdateShape();
    _bubble->SetPhysicsOn(true);
    _bubble->SetPosition(m_geometry->GridToWorldUnrotated(_cell), true);
}

void RecordingBoardListener::OnBoardChanged(bool _withPosition)
{
    // to_string turns a bool into 0 or 1, so the line reads OnBoardChanged 1 when positions are
    // included.
    Note([&] { return std::string("OnBoardChanged " + std::to_string(_withPosition)); });
}

void RecordingBoardListener::OnBubbleChanged(ActorPackBubble* _bubble, Cell _cell, bool _withPosition)
{
    PlaceBody(_bubble, _cell);
    Note([&] { return std::string("OnBubbleChanged " + ToString(_cell) + " " + std::to_string(_withPosition)); });
}

void RecordingBoardListener::OnBubbleAttached(Cell _cell, ActorPackBubble* _bubble)
{
    PlaceBody(_bubble, _cell);
    Note([&] { return std::string("OnBubbleAttached " + ToString(_cell)); });
}

void RecordingBoardListener::OnMatch(const Engine::Vec2&, const BubbleType& _shot, int32_t _count, int32_t _bounces,
                                     int32_t)
{
    // A match of three by a shot of kind 1 and colour 2 without a bounce reads OnMatch 3 1/2 0.
    // The position and the last argument are not written down.
    Note([&] {
        return std::string("OnMatch " + std::to_string(_count) + " " + Text(_shot) + " " + std::to_string(_bounces));
    });
}

void RecordingBoardListener::OnNoMatch(const BubbleType& _shot, Cell _cell, bool _quiet)
{
    Note([&] {
        return std::string("OnNoMatch " + Text(_shot) + " " + ToString(_cell) + " " + std::to_string(_quiet));
    });
}

void RecordingBoardListener::OnBoardChange(const BubbleType& _type, Cell _cell, int32_t, int32_t)
{
    Note([&] { return std::string("OnBoardChange " + Text(_type) + " " + ToString(_cell)); });
}

void RecordingBoardListener::OnAreaCellHit(Cell _cell, Cell _centre, int32_t _distance)
{
    // The cell that was hit comes first, then the centre of the area, then the distance.
    Note([&] {
        return std::string("OnAreaCellHit " + ToString(_cell) + " " + ToString(_centre) + " "
            + std::to_string(_distance));
    });
}

void RecordingBoardListener::OnBubblePopped(const BubblePopInfo& _info)
{
    // Needs its own check of record, because the pop is stored directly and not through Note.
    if (!record)
        return;
    // Keeps the whole info, while the line below holds only the cell and the delay.
    pops.push_back(_info);
    Note([&] {
        return std::string("OnBubblePopped " + ToString(_info.cell) + " " + std::to_string(_info.delaySteps));
    });
}

void RecordingBoardListener::OnBubbleReleased(Cell _cell, const Engine::Vec2& _velocity, const BubbleType& _type,
                                              float, float)
{
    if (!record)
        return;
    // The velocity is kept here only; the text line leaves it out.
    releases.push_back({_cell, _velocity, _type});
    Note([&] { return std::string("OnBubbleReleased " + ToString(_cell) + " " + Text(_type)); });
}

void RecordingBoardListener::SpawnFallingBubbleAt(Cell _cell, const BubbleType& _type, const Engine::Vec2&, float)
{
    Note([&] { return std::string("SpawnFallingBubbleAt " + ToString(_cell) + " " + Text(_type)); });
}

void RecordingBoardListener::OnBubblesDropped(int32_t _count, const Engine::Vec2&)
{
    Note([&] { return std::string("OnBubblesDropped " + std::to_string(_count)); });
}

void RecordingBoardListener::OnBubbleTransferred(Cell _from, Cell _to, int32_t _order, const BubbleType&)
{
    Note([&] {
        return std::string("OnBubbleTransferred " + ToString(_from) + " " + ToString(_to) + " "
            + std::to_string(_order));
    });
}

void RecordingBoardListener::ScrollDown(bool _atLimit, int16_t _rowShift, int16_t _rowOffset)
{
    // The limit flag comes first as 0 or 1, then the row shift and the row offset, the same order
    // as in ScrollUp.
    Note([&] {
        return std::string("ScrollDown " + std::to_string(_atLimit) + " " + std::to_string(_rowShift) + " "
            + std::to_string(_rowOffset));
    });
}

void RecordingBoardListener::ScrollUp(bool _atLimit, int16_t _rowShift, int16_t _rowOffset)
{
    Note([&] {
        return std::string("ScrollUp " + std::to_string(_atLimit) + " " + std::to_string(_rowShift) + " "
            + std::to_string(_rowOffset));
    });
}

void RecordingBoardListener::OnRowsShifted(int16_t, int16_t, float)
{
    Note([&] { return std::string("OnRowsShifted"); });
}

void RecordingBoardListener::PlayCellAnimation(uint32_t _assetId, Cell _cell, uint32_t)
{
    Note([&] { return std::string("PlayCellAnimation " + std::to_string(_assetId) + " " + ToString(_cell)); });
}

void RecordingBoardListener::PlayPopNode(const BubbleType&, Cell _cell, uint32_t)
{
    Note([&] { return std::string("PlayPopNode " + ToString(_cell)); });
}

void RecordingBoardListener::PlayBubblePopEffect(const Engine::Vec2&, const BubbleType&)
{
    Note([&] { return std::string("PlayBubblePopEffect"); });
}

void RecordingBoardListener::ShiftPulsesUp(int32_t)
{
    Note([&] { return std::string("ShiftPulsesUp"); });
}

void RecordingBoardListener::ShiftPulsesDown(int32_t)
{
    Note([&] { return std::string("ShiftPulsesDown"); });
}

void RecordingBoardListener::OnForecastingChanged()
{
    Note([&] { return std::string("OnForecastingChanged"); });
}

void RecordingBoardListener::OnBossCellFound(Cell _cell)
{
    Note([&] { return std::string("OnBossCellFound " + ToString(_cell)); });
}

void RecordingBoardListener::ShowBubble(ActorPackBubble* _bubble)
{
    Note([&] { return std::string("ShowBubble " + ToString(_bubble->m_cell)); });
}

void RecordingBoardListener::OnCoveredCellHit(Cell _cell)
{
    Note([&] { return std::string("OnCoveredCellHit " + ToString(_cell)); });
}

bool RecordingBoardListener::IsCoveredByBlocker(Cell _cell)
{
    // Answers from the same list that GetHoveringBlockerCells hands out, so the two queries cannot
    // disagree.
    return std::find(covered.begin(), covered.end(), _cell) != covered.end();
}

void RecordingBoardListener::GetHoveringBlockerCells(Engine::Array<Cell>& _cells)
{
    // The caller's array is cleared first, so it ends up with exactly the covered cells, or empty
    // if there are none.
    _cells.Clear();
    for (const Cell cell : covered)
        _cells.Add(cell);
}

void RecordingBoardListener::OnCellCleared(Cell _cell, uint32_t _delay)
{
    Note([&] { return std::string("OnCellCleared " + ToString(_cell) + " " + std::to_string(_delay)); });
}

void RecordingBoardListener::SquashPack(Cell _cell, int32_t _radius, float)
{
    Note([&] { return std::string("SquashPack " + ToString(_cell) + " " + std::to_string(_radius)); });
}

void RecordingBoardListener::GetScrollRemaining(float& _remaining, float& _target)
{
    // No view scrolls here, so the board is told that nothing remains and the target is 0.
    _remaining = 0.0f;
    _target = 0.0f;
}

void RecordingBoardListener::AddDirectedLineBubble(ActorPackBubble* _bubble)
{
    Note([&] { return std::string("AddDirectedLineBubble " + ToString(_bubble->m_cell)); });
}

void RecordingBoardListener::OnBubbleStruck(ActorPackBubble* _bubble, Cell _cell, float)
{
    Note([&] {
        return std::string("OnBubbleStruck " + std::to_string(_bubble->GetType().kind) + " " + ToString(_cell));
    });
}

void RecordingBoardListener::OnLinkedBubbleRemoved(ActorPackBubble* _bubble)
{
    Note([&] { return std::string("OnLinkedBubbleRemoved " + ToString(_bubble->m_cell)); });
}

void RecordingBoardListener::PlayCellEffect(uint32_t _assetId, Cell _cell, int32_t, uint32_t, int32_t)
{
    Note([&] { return std::string("PlayCellEffect " + std::to_string(_assetId) + " " + ToString(_cell)); });
}

HoveringBlocker* RecordingBoardListener::GetHoveringBlockerAt(Cell)
{
    // There are no blocker objects, even for cells in the covered list; that list only feeds the
    // two cell queries.
    return nullptr;
}

void RecordingBoardListener::OnDirectionChanged(Cell _cell, int32_t _direction)
{
    Note([&] { return std::string("OnDirectionChanged " + ToString(_cell) + " " + std::to_string(_direction)); });
}

void RecordingBoardListener::OnCoreHit(Cell _cell, int32_t _kind)
{
    Note([&] { return std::string("OnCoreHit " + ToString(_cell) + " " + std::to_string(_kind)); });
}

void RecordingBoardListener::PulseCountdown(Cell _cell, uint32_t _period, uint32_t, float, float)
{
    Note([&] { return std::string("PulseCountdown " + ToString(_cell) + " " + std::to_string(_period)); });
}

void RecordingBoardListener::UpdateCountdownPulse(Cell _cell, uint32_t _period, float, float)
{
    Note([&] { return std::string("UpdateCountdownPulse " + ToString(_cell) + " " + std::to_string(_period)); });
}

void RecordingBoardListener::StopPulse(Cell _cell)
{
    Note([&] { return std::string("StopPulse " + ToString(_cell)); });
}

void RecordingBoardListener::HideBubble(Cell _cell)
{
    Note([&] { return std::string("HideBubble " + ToString(_cell)); });
}

Engine::Vec2 RecordingBoardListener::GetCellPosition(Cell _cell, bool _rotated)
{
    // Uses the same geometry as WorldToCell and the rig's Hit, so positions agree between the
    // board and the tests.
    return m_geometry->GridToWorld(_cell, _rotated);
}

Cell RecordingBoardListener::WorldToCell(const Engine::Vec2& _position)
{
    return m_geometry->WorldToGrid(_position);
}

bool RecordingBoardListener::IsCellOnScreen(Cell _cell)
{
    const Engine::Vec2 p = m_geometry->GridToWorld(_cell, true);
    // Leaves a margin of 16 on both sides of the 640-pixel view, since 640 - 16 is 624. The bounds
    // are inclusive and apply to the rotated position, so a cell may go off screen as the board
    // turns.
    return p.x >= 16.0f && p.x <= 624.0f && p.y >= 70.0f && p.y <= 640.0f;
}

void RecordingBoardListener::OnBubbleCreated(Cell _cell, ActorPackBubble*)
{
    Note([&] { return std::string("OnBubbleCreated " + ToString(_cell)); });
}

void RecordingBoardListener::AddFreeBubble(ActorPackBubble* _bubble, const FreeBubbleInfo&)
{
    Note([&] { return std::string("AddFreeBubble " + ToString(_bubble->m_cell)); });
}

void RecordingBoardListener::OnBubbleRemoved(ActorPackBubble*)
{
    // Notes the bare name and does not read the bubble, so the line cannot tell which one was
    // removed.
    Note([&] { return std::string("OnBubbleRemoved"); });
}

bool RecordingBoardListener::FindFallingBubbles(Cell, Engine::Array<IActor*>& _actors)
{
    // Reports that nothing is falling, and clears the array so that no earlier actors remain in
    // it.
    _actors.Clear();
    return false;
}

void RecordingBoardListener::OnShotAttached(Cell _cell, Cell, const Engine::Vec2&, const Engine::Vec2&, float)
{
    Note([&] { return std::string("OnShotAttached " + ToString(_cell)); });
}

bool RecordingBoardListener::RefreshShotQueue()
{
    Note([&] { return std::string("RefreshShotQueue"); });
    // The call is noted, but the answer is fixed: the board is told that no queue was refreshed.
    return false;
}

void RecordingBoardListener::OnTimeBonus(Cell _cell, int32_t _step)
{
    Note([&] { return std::string("OnTimeBonus " + ToString(_cell) + " " + std::to_string(_step)); });
}

void RecordingBoardListener::OnConversionLaunched(ActorPackBubble*, const BubbleType& _type, Cell _sourceCell,
                                                  Cell _target, uint32_t _delay)
{
    // The order is type, source cell, target cell, delay, so the first cell is where the
    // conversion starts.
    Note([&] {
        return std::string("OnConversionLaunched " + Text(_type) + " " + ToString(_sourceCell) + " "
                           + ToString(_target) + " " + std::to_string(_delay));
    });
}

void RecordingBoardListener::PlayCollectEffectA(ActorPackBubble* _bubble, uint32_t _delay)
{
    Note([&] { return std::string("PlayCollectEffectA " + ToString(_bubble->m_cell) + " " + std::to_string(_delay)); });
}

void RecordingBoardListener::PlayCollectEffectB(ActorPackBubble* _bubble, uint32_t _delay)
{
    Note([&] { return std::string("PlayCollectEffectB " + ToString(_bubble->m_cell) + " " + std::to_string(_delay)); });
}

void RecordingBoardListener::OnSpecialBubbleTriggered(ActorPackBubble* _bubble, int32_t _data)
{
    Note([&] {
        // The bubble may be null here, and the line then says none in place of the cell.
        return "OnSpecialBubbleTriggered " + (_bubble != nullptr ? ToString(_bubble->m_cell) : std::string("none"))
             + " " + std::to_string(_data);
    });
}

void RecordingBoardListener::OnBubbleSet(ActorPackBubble* _bubble)
{
    Note([&] { return std::string("OnBubbleSet " + ToString(_bubble->m_cell)); });
}

void RecordingBoardListener::OnBlastCentre(const Engine::Vec2&, const BubbleType& _type, uint32_t)
{
    Note([&] { return std::string("OnBlastCentre " + Text(_type)); });
}

void RecordingBoardListener::ReleaseHeld(bool)
{
    Note([&] { return std::string("ReleaseHeld"); });
}

void RecordingBoardListener::AttachCellOverlay(Cell _cell)
{
    // This line writes the cell without brackets, as in AttachCellOverlay 3,4, so a text built
    // with ToString will not match it.
    Note([&] { return "AttachCellOverlay " + std::to_string(_cell.x) + "," + std::to_string(_cell.y); });
}

// The board.

BoardRig::BoardRig(int32_t _levelKind, bool _spinning, int16_t _width)
    : layer(_spinning, nullptr)
    , pool(&layer, _spinning)
    , geometry(58, false, kBoardOrigin)
    , listener(&geometry)
    , model(std::make_unique<PuzzleBoardModel>(&listener, &pool, PuzzleBoardModel::GridSize{_width, 22}, false,
                                               _levelKind, Cell(5, 5), nullptr))
    , logic(std::make_unique<BubbleLogic>(_width, int16_t(22), model.get()))
{
    // The model needs the listener and the logic needs the model, so the listener can be given the
    // logic only after both have been made.
    listener.bubbleLogic = logic.get();
}

// Fills cells by hand on top of what the board already holds, as nothing is reset here. Link
// parents go through the logic and other kinds straight into the model. Forecasting is turned off
// once the last cell is in.
void BoardRig::Load(const std::vector<std::pair<Cell, BubbleType>>& _cells)
{
    for (const auto& [cell, type] : _cells) {
        if (BubbleLinkHelper::GetLinkType(type.kind) == PuzzleBoardBubble::kLinkParent)
            logic->PlaceCellBubble(0, cell, type);
        else
            model->AddLevelBubble(0, cell, type);
    }
    model->SetForecasting(false);
}

// Takes the level number from the name and sets the board up from the level's data. Both failure
// exits come before the logic and the model are touched, so a failed load leaves the board as it
// was.
bool BoardRig::LoadLevel(const std::string& _levelName, int32_t _seed)
{
    if (!details.LoadLevel(LevelNumberOf(_levelName), "map_base", _levelName))
        return false;
    std::vector<int32_t> cells;
    int32_t rows = 0;
    std::vector<Cell> rocks;
    std::vector<Cell> jellies;
    if (!details.GetLevelData(cells, rows, rocks, jellies))
        return false;
    // Seeded right before the setup, so anything the setup draws from rand depends on the seed
    // alone and not on earlier draws. A negative seed wraps to a large unsigned value.
    std::srand(uint32_t(_seed));
    logic->SetupLevel(details, {cells}, rows);
    model->SetBoardHeight(rows);
    return true;
}

PackHitEvent BoardRig::Hit(Cell _cell, const BubbleType& _type) const
{
    // Describes a hit that lands exactly on the cell: the target, shot and touched cells are the
    // same, the centre is the rotated one, and the direction points along negative y. Other fields
    // keep their defaults.
    PackHitEvent hit;
    hit.targetCell = hit.shotCell = hit.touchedCell = _cell;
    hit.cellCentre = geometry.GridToWorld(_cell, true);
    hit.direction = Engine::Vec2(0.0f, -1.0f);
    hit.bubbleType = _type;
    return hit;
}

void BoardRig::Shoot(Cell _cell, const BubbleType& _type)
{
    // The bubble is attached directly, without a flight or a search for a free cell, so the caller
    // chooses the cell. What follows from the shot is worked through by calling Settle.
    model->AttachShotBubble(Hit(_cell, _type), _cell, 1);
}

// Runs the board's update steps until no pack event is pending, for at most _frames passes. If the
// passes run out, it returns in the same way with events still waiting, so a long chain needs a
// higher number.
void BoardRig::Settle(int32_t _frames)
{
    for (int32_t frame = 0; frame < _frames; ++frame) {
        model->ProcessPendingPops();
        model->UpdatePackEvents(kFrameMs);
        model->UpdateDirectedLineTimer(kFrameMs);
        model->DropPendingFloaters();
        // Tested at the end of the pass, so pending pops and floaters are handled at least once
        // even when no pack event is queued at the start.
        if (model->CountPendingPackEvents() == 0)
            return;
    }
}

// The bundle.

BundleFolders::BundleFolders(const std::filesystem::path& _bundle)
{
    namespace fs = std::filesystem;
    // The recursive option is needed to bring the subfolders along. Only the copy under m_folders
    // is written to. These overloads throw on failure, so a missing source folder or rules file
    // ends the construction with an exception.
    fs::copy(_bundle / "locale/EN/world", m_folders.Bundle() / "world", fs::copy_options::recursive);
    fs::copy_file(_bundle / BubbleLogic::kRulesFile, m_folders.Bundle() / BubbleLogic::kRulesFile);
}

// Replays.

bool ParseShots(const std::string& _text, std::vector<ReplayShot>& _shots)
{
    // Reads column, row, kind and colour per shot, with semicolons between shots: 3,4,1,2;5,6,1,0
    // gives two. Empty items are skipped, so a trailing semicolon does no harm. Shots are appended
    // to _shots, and those read before a bad item stay there when false is returned.
    std::istringstream items(_text);
    std::string item;
    while (std::getline(items, item, ';')) {
        if (item.empty())
            continue;
        int column = 0;
        int row = 0;
        int kind = 0;
        int colour = 0;
        char tail = 0;
        // The extra %c catches leftovers: 3,4,1,2x converts five fields and 3,4,1 only three, and
        // both are refused. A space after the last number counts as a leftover too, while spaces
        // before a number are skipped.
        if (std::sscanf(item.c_str(), "%d,%d,%d,%d%c", &column, &row, &kind, &colour, &tail) != 4)
            return false;
        // The text has no place for flags, so replayed shots always carry 0.
        _shots.push_back({Cell(short(column), short(row)), BubbleType{kind, colour, 0}});
    }
    return true;
}

uint64_t ReplayLevel(BoardRig& _rig, const std::string& _levelName, int32_t _seed,
                     const std::vector<ReplayShot>& _shots)
{
    // Clears what an earlier replay left behind, so that the same rig can be used again.
    _rig.model->ResetBoard();
    if (!_rig.LoadLevel(_levelName, _seed))
        return 0;
    for (const ReplayShot& shot : _shots) {
        _rig.Shoot(shot.cell, shot.type);
        // Settles before the next shot, so that shot meets a board on which the previous one has
        // played out, within the limit of passes.
        _rig.Settle();
    }
    return ComputeBoardHash(*_rig.model);
}

} // namespace Kelvane::Fizzgrove::Testing
