/*
 * Turns the cell codes of a level into bubbles on the board and counts them by category as it
 * goes. SetupLevel first loads the shot rules and draws a random colour mapping, then walks the
 * pages cell by cell and hands each bubble to PlaceCellBubble, which settles its colour, marker
 * and flags, adds the children of a linked group and passes everything to m_loader. That order
 * matters, because placing reads the rules, the colour map and the active colours. For an endless
 * run, SetupGeneratedLevel supplies the pages and row count in the form SetupLevel takes.
 */
#include "source/game/BubbleLogic.h"

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/IO/FileUtils.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/game/BubbleLinkHelper.h"
#include "source/game/Game.h"
#include "source/game/base/GameHelper.h"
#include "source/game/IPuzzleBoardLoaderCB.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/game/LevelData.h"
#include "source/game/MapDescriptionLevelDetails.h"

#include <algorithm>
#include <json/json.h>

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;
using Cell = PositionTemplate<short>;

constexpr int32_t kDefaultRule = 10;
// A flower's counter is one byte: larger shot counts leave the layout's counter.
constexpr int32_t kMostFlowerShots = 75;
constexpr int32_t kFirstColour = 1;
constexpr int32_t kColourCount = 8;
constexpr uint64_t kCandyFlag = 0x1000;
constexpr uint64_t kCollectionFlag = 0x100;
constexpr uint64_t kLooseFlag = 8192;
constexpr uint64_t kWantedBossFlag = 512;
constexpr uint64_t kCoreChildFlag = 0x10000;
constexpr uint64_t kBlockerChildFlag = 0x8000;
constexpr uint16_t kCountdownStart = 4;
constexpr int32_t kCollectionKind = 50;

struct CandidateKey {
    const char* key;
    int32_t kind;
};
// The order here is the order of ShotCounterRules::candidates: constructor and reader both pair
// the two arrays by index.
constexpr CandidateKey kCandidateKeys[7] = {
    {"fruit_bomb", 36}, {"fruit_splash", 37}, {"fruit_plus", 46}, {"fruit_minus", 47},
    {"fruit_blitz", 11}, {"fruit_spike", 10}, {"mushroom", 5},
};

// A missing key reads as JSON null and so gives the default of 10, like any value that is not an
// int. An int is taken as it stands, 0 and negatives included.
int32_t ReadRule(const Json::Value& _section, const char* _key)
{
    const Json::Value& value = _section[_key];
    return value.isInt() ? value.asInt() : kDefaultRule;
}

// Takes entry _index out of the list and returns it.
template <typename List>
int32_t TakeAt(List& _list, int32_t _index)
{
    // _index must lie inside the list. Taking the entry out is what stops a colour from being
    // drawn twice.
    const int32_t value = int32_t(_list[size_t(_index)]);
    _list.erase(_list.begin() + _index);
    return value;
}

bool IsPig(int32_t _kind)
{
    return _kind == 32 || _kind == 19;
}

} // namespace

// The rules.

ShotCounterRules::ShotCounterRules()
    : numberOfPlayerShots(kDefaultRule)
    , numberOfBubblesToSpawn(kDefaultRule)
    , spawnInBottomXRows(kDefaultRule)
{
    for (size_t i = 0; i < std::size(kCandidateKeys); ++i)
        candidates[i] = {kDefaultRule, BubbleType{kCandidateKeys[i].kind, 0, 0}};
}

// Weighted draw: the first candidate whose running sum exceeds the draw wins. With all seven
// weights at 10 the total is 70; a draw of 25 passes over the sums 10 and 20 and stops at 30, the
// third candidate, kind 46. A weight of 0 adds nothing to the sum, so among non-negative weights
// such a candidate is not picked here. If no sum exceeds the draw, the first candidate is
// returned.
BubbleType ShotCounterRules::PickCandidate() const
{
    int32_t total = 0;
    for (const SpawnCandidate& candidate : candidates)
        total += candidate.weight;
    const int32_t draw = Engine::RandomRange(0, total);
    int32_t running = 0;
    for (const SpawnCandidate& candidate : candidates) {
        running += candidate.weight;
        if (running > draw)
            return candidate.type;
    }
    return candidates[0].type;
}

BubbleLogic::BubbleLogic(int16_t _width, int16_t _height, IPuzzleBoardLoaderCB* _loader)
    : m_loader(_loader)
    , m_width(_width)
    , m_height(_height)
{
}

void BubbleLogic::ReadShotCounterSection(const Json::Value& _section, ShotCounterRules& _rules)
{
    // Resetting first means that a section that is missing or no object leaves every rule at its
    // default rather than at the previous level's value.
    _rules = ShotCounterRules();
    if (!_section.isObject())
        return;
    _rules.numberOfPlayerShots = ReadRule(_section, "number_of_player_shots");
    _rules.numberOfBubblesToSpawn = ReadRule(_section, "number_of_bubbles_to_spawn");
    _rules.spawnInBottomXRows = ReadRule(_section, "spawn_in_bottom_x_rows");
    for (size_t i = 0; i < std::size(kCandidateKeys); ++i)
        _rules.candidates[i].weight = ReadRule(_section, kCandidateKeys[i].key);
}

void BubbleLogic::LoadShotCounterRules()
{
    Json::Value root;
    // An empty object stands in for an unreadable file, so the two lookups below give null
    // sections and both rule sets take their defaults.
    if (!Engine::FileUtils::LoadJsonFile(kRulesFile, root) || !root.isObject())
        root = Json::Value(Json::objectValue);
    ReadShotCounterSection(root["flower_logic"], m_flowerRules);
    ReadShotCounterSection(root["splash_flower_logic"], m_splashFlowerRules);
}

const ShotCounterRules& BubbleLogic::GetShotCounterRules(int32_t _kind) const
{
    return _kind == 54 ? m_splashFlowerRules : m_flowerRules;
}

// Counters.

void BubbleLogic::AddToCounter(int32_t _key, int32_t _amount)
{
    // Insert refuses a key that is already present; only then is the amount added to the existing
    // node.
    if (!m_counters.Insert(_key, _amount))
        m_counters.FindNode(_key)->m_Value += _amount;
}

int32_t BubbleLogic::GetCounter(int32_t _key) const
{
    int32_t value = 0;
    m_counters.TryGetValue(_key, value);
    return value;
}

// Colours.

int32_t BubbleLogic::RandomColour()
{
    const uint32_t count = m_activeColours.GetCount();
    // With no active colours, any of the colours 1 to 8 may come up. The upper bound of
    // RandomRange is exclusive, hence 1 + 8 here and the plain count below.
    if (count == 0)
        return Engine::RandomRange(kFirstColour, kFirstColour + kColourCount);
    return m_activeColours[uint32_t(Engine::RandomRange(0, int32_t(count)))];
}

void BubbleLogic::MapRemainingToThemselves(const ColourSet& _colours, size_t _from, const char* _list)
{
    Engine::LogError(("level " + m_levelName + ": the colour pool runs out before the " + _list
                      + "; the colours left keep their own colour")
                         .c_str());
    // Starts at the first colour that got no target; emplace leaves any mapping made earlier
    // untouched.
    for (uint32_t i = uint32_t(_from); i < _colours.GetCount(); ++i)
        m_colourMap.emplace(int32_t(_colours[i]), int32_t(_colours[i]));
}

// Draws a one-to-one mapping from level colours to the colours of this play. The level's own
// colours take targets from its pool, then the other colours share what is left. With own colours
// 1 and 2 and pool 3, 4, 5, two pool colours are used; the third joins the free colours 1, 2, 6,
// 7, 8, which makes six targets for the six other colours 3 to 8.
void BubbleLogic::BuildColourSets(const MapDescriptionLevelDetails& _details)
{
    m_activeColours = _details.packRandomColourPool;
    std::vector<int32_t> free;
    ColourSet others;
    for (int32_t colour = kFirstColour; colour < kFirstColour + kColourCount; ++colour) {
        const auto asColour = BubbleBase::eBubbleColour(colour);
        if (!_details.packColourPool.Contains(asColour))
            free.push_back(colour);
        if (!_details.packColours.Contains(asColour))
            others.Add(asColour);
    }
    std::vector<int32_t> pool(_details.packColourPool.begin(), _details.packColourPool.end());
    for (uint32_t i = 0; i < _details.packColours.GetCount(); ++i) {
        if (pool.empty()) {
            MapRemainingToThemselves(_details.packColours, i, "level's own colours");
            break;
        }
        const int32_t target = TakeAt(pool, Engine::RandomRange(0, int32_t(pool.size())));
        m_colourMap.emplace(int32_t(_details.packColours[i]), target);
    }
    // Pool colours that were not drawn become available to the other colours, in addition to those
    // outside the pool.
    free.insert(free.end(), pool.begin(), pool.end());
    for (uint32_t i = 0; i < others.GetCount(); ++i) {
        if (free.empty()) {
            MapRemainingToThemselves(others, i, "other colours");
            break;
        }
        const int32_t target = TakeAt(free, Engine::RandomRange(0, int32_t(free.size())));
        m_colourMap.emplace(int32_t(others[i]), target);
        // A target given to a colour foreign to the level is withdrawn from the random bubbles, so
        // these keep to colours the level's own bubbles can have.
        if (_details.packLockRandomToPackColours)
            m_activeColours.Remove(BubbleBase::eBubbleColour(target));
    }
    // An empty active set is refilled with the mapped targets of the level's own colours. Each of
    // them has an entry by now, so the indexing adds none. If the level lists no colours either,
    // the set stays empty and RandomColour draws from all eight.
    if (m_activeColours.GetCount() == 0) {
        for (const BubbleBase::eBubbleColour colour : _details.packColours)
            m_activeColours.Add(BubbleBase::eBubbleColour(m_colourMap[int32_t(colour)]));
    }
}

// True means the colour was drawn here and is already a colour of this play, so PlaceCellBubble
// must not send it through the colour map again.
bool BubbleLogic::ResolveRandomBubble(BubbleType& _type)
{
    if (_type.kind == 2 || _type.kind == 3) {
        // Kinds 2 and 3 become a honey bubble of a random colour; the marker survives, but the old
        // flags are replaced by the honey modifier.
        _type = BubbleType{1, RandomColour(), BubbleBase::kHoneyModifier, _type.marker};
        return true;
    }
    if (_type.kind == 1 && _type.colour == 0) {
        _type.colour = RandomColour();
        return true;
    }
    return false;
}

// Set-up.

int32_t BubbleLogic::ChooseWantedPig(const MapDescriptionLevelDetails& _details)
{
    // The result is the pig's index in reading order across all pages, with -1 for none.
    // SetupLevel compares it with its running pig count.
    if (!Game::IsWantedPigLevel())
        return -1;
    const EventService* service = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = service != nullptr ? service->GetCurrentEvent() : nullptr;
    if (!event)
        return -1;
    // An event of another type counts as mode 0, which picks the first pig. The type check is also
    // what makes the cast valid.
    const int32_t mode = Engine::IsInstanceOf<EventWantedPigsProperties>(event.Get())
                           ? static_cast<const EventWantedPigsProperties*>(event.Get())->GetWantedPigMode()
                           : 0;
    // Mode 1 takes the last pig, going by the reserved count; a count of 0 gives -1 and so no
    // wanted pig.
    if (mode == 1)
        return _details.reservedCount - 1;
    if (mode != 0)
        return Engine::RandomRange(0, _details.reservedCount);
    return 0;
}

bool BubbleLogic::IsInForecast(Cell _cell) const
{
    // Columns 0 and m_width - 1 pass as well, although SetupLevel starts bubbles only in columns 1
    // to m_width - 2: a child may reach the edge columns.
    if (_cell.x >= 0 && _cell.x < m_width && _cell.y >= 0 && _cell.y < PuzzleBoardModel::kForecastRows)
        return true;
    Engine::LogError(("level " + m_levelName + ": cell (" + std::to_string(_cell.x) + ", " + std::to_string(_cell.y)
                      + ") lies outside the board's rows; it is left empty")
                         .c_str());
    return false;
}

void BubbleLogic::SetupLevel(const MapDescriptionLevelDetails& _details, const std::vector<GridPage>& _pages,
                             int32_t _rows)
{
    // Set before anything else, since the error messages of the later steps name the level.
    m_levelName = _details.filePath.empty() ? _details.levelName : _details.filePath;
    LoadShotCounterRules();
    m_loader->ClearForecast();
    m_loader->SetVisibleRowCount(int16_t(_details.puzzleHeight));
    // BuildColourSets uses emplace, which keeps existing entries, so a mapping left from the
    // previous level would win over the new draw.
    m_colourMap.clear();
    BuildColourSets(_details);
    m_counters.Clear();
    BubbleBase::ResetPigCap();
    const bool showsCollection = GameHelper::IsCollectionEventActive();
    const int32_t wantedPig = ChooseWantedPig(_details);
    // Starts at -1 because the count is raised before the comparison, which gives the first pig
    // index 0.
    int32_t pigsSeen = -1;
    bool converted = false;
    // The codes leave out one column at each side of the board. With a width of 13 a row holds 11
    // codes, and row 2, column 3 reads index 2 * 11 + 2 = 24.
    const int32_t columns = m_width - 2;
    int32_t rows = _rows;
    if (rows > PuzzleBoardModel::kForecastRows) {
        Engine::LogError(("level " + m_levelName + ": " + std::to_string(rows) + " rows, more than the board's "
                          + std::to_string(PuzzleBoardModel::kForecastRows) + "; the rows below are left out")
                             .c_str());
        rows = PuzzleBoardModel::kForecastRows;
    }
    for (size_t page = 0; page < _pages.size(); ++page) {
        const GridPage& codes = _pages[page];
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t column = 1; column <= columns; ++column) {
                const size_t index = size_t(row) * size_t(columns) + size_t(column - 1);
                // A page with fewer codes than the row count asks for reads as empty cells from
                // there on.
                int32_t code = index < codes.size() ? codes[index] : 0;
                BubbleType type = BubbleBase::FromLevelCode(code);
                // Only a pig becomes the wanted pig, and only one.
                if (!converted && wantedPig >= 0 && IsPig(type.kind) && ++pigsSeen == wantedPig) {
                    // Only the type changes; the code keeps its old value, so the tests on it
                    // below still judge the cell as the layout wrote it.
                    type = type.kind == 19 ? BubbleType{67, 0, kWantedBossFlag} : BubbleType{66, 0, kLooseFlag};
                    converted = true;
                }
                // Without a collection event, kind 50 is left out and the collection flag is
                // removed from the type and the code. A code made of that flag alone turns into 0
                // and is skipped as empty below.
                if (!showsCollection) {
                    if (type.kind == kCollectionKind)
                        continue;
                    type.flags &= ~kCollectionFlag;
                    code &= ~int32_t(kCollectionFlag);
                }
                // Child cells are skipped because PlaceCellBubble creates them from their parent;
                // placing them here too would add them twice.
                if (code == 0 || BubbleBase::IsChildCellCode(code))
                    continue;
                PlaceCellBubble(int32_t(page), Cell(short(column), short(row)), type);
            }
        }
    }
    m_loader->SetForecasting(_details.isInfiniteLevel);
}

// Returns the bubble as it was finally set up, with mapped colour, marker and any flag added for a
// linked group.
BubbleType BubbleLogic::PlaceCellBubble(int32_t _page, Cell _cell, BubbleType _type)
{
    const bool random = ResolveRandomBubble(_type);
    switch (_type.kind) {
    case 1:
        // Only bubbles with a colour fixed by the layout are mapped and counted as plain or candy;
        // those drawn at random enter neither counter. A colour without a mapping becomes 0.
        if (!random) {
            const auto mapped = m_colourMap.find(_type.colour);
            _type.colour = mapped != m_colourMap.end() ? mapped->second : 0;
            if (_type.flags == 0)
                AddToCounter(eCounter_PlainColourBubbles, 1);
            else if (BubbleBase::HasFlags(_type, kCandyFlag))
                AddToCounter(eCounter_CandyColourBubbles, 1);
        }
        break;
    // The countdown starts at 4 whatever marker the layout gave.
    case 14: _type.marker = kCountdownStart; break;
    case 51:
    case 54: {
        const int32_t shots = GetShotCounterRules(_type.kind).numberOfPlayerShots;
        if (shots <= kMostFlowerShots)
            _type.marker = uint16_t(shots);
        break;
    }
    default: break;
    }
    switch (BubbleLinkHelper::GetLinkType(_type.kind)) {
    case PuzzleBoardBubble::kLinkParent: {
        BubbleLinkHelper::Offsets offsets;
        BubbleLinkHelper::GetChildPositions(_type.kind, offsets, (_cell.y & 1) != 0);
        // Kind 52 with the parent's flags is the child for any parent that none of the tests below
        // picks out.
        BubbleType child{52, 0, _type.flags};
        if (BubbleBase::IsKindRange15To18(_type.kind)) {
            child = BubbleType{15, 0, 0};
        } else if (BubbleBase::IsKind21Or22(_type.kind)) {
            child = BubbleType{20, 0, _type.flags};
            // Parent and children get the same flag because the interaction tables look up flags
            // before kinds: 0x10000 gives 1 for a blast and 4 for a neighbour effect on every cell
            // of the group. A flag set by the layout is kept.
            if (_type.flags == 0) {
                child.flags = _type.flags = kCoreChildFlag;
            }
        } else if (BubbleBase::IsKindRange23To31(_type.kind) && _type.flags == 0) {
            // As above, but with 0x8000, for which the neighbour table gives 3 (damage) instead of
            // 4.
            child.flags = _type.flags = kBlockerChildFlag;
        }
        for (const Cell offset : offsets) {
            const Cell childCell = _cell + offset;
            if (!IsInForecast(childCell))
                continue;
            // A child's first offset leads back to its parent.
            BubbleLinkHelper::Offsets toParent;
            // Negating is enough for either row parity, as offsets are plain cell differences: a
            // child at (-1, -1) stores (1, 1).
            toParent.Add(Cell(short(-offset.x), short(-offset.y)));
            m_loader->AddLevelBubble(_page, childCell, child, PuzzleBoardBubble::kLinkChild, toParent);
        }
        if (IsInForecast(_cell))
            m_loader->AddLevelBubble(_page, _cell, _type, PuzzleBoardBubble::kLinkParent, offsets);
        break;
    }
    case PuzzleBoardBubble::kSingle:
        if (IsInForecast(_cell))
            m_loader->AddLevelBubble(_page, _cell, _type);
        break;
    // A child kind places nothing by itself; its cells come from the parent's branch.
    default: break;
    }
    // Runs once per call, so a linked group counts as one core however many children it has. Kind
    // 66 counts with the pigs, so turning a kind 32 pig into the wanted one leaves their number
    // unchanged.
    if (BubbleBase::IsOneOf(_type.kind, {16, 17, 18}))
        AddToCounter(eCounter_Cores, 1);
    else if (BubbleBase::IsOneOf(_type.kind, {32, 66}))
        AddToCounter(eCounter_Pigs, 1);
    else if (BubbleBase::IsCountedSpecialKind(_type))
        AddToCounter(eCounter_Specials, 1);
    // Loose bubbles stay out of the placed total. The wanted pig of kind 66 carries that flag, so
    // it adds to the pigs but not here.
    if (!BubbleBase::HasFlags(_type, kLooseFlag))
        AddToCounter(eCounter_Placed, 1);
    return _type;
}

bool BubbleLogic::SetupGeneratedLevel(const MapDescriptionLevelDetails& _details, std::vector<GridPage>& _pages,
                                      int32_t& _rows, const InfiniteLevelManager& _manager)
{
    // Both outputs are reset first, so a failed call leaves no pages and 0 rows behind.
    _pages.clear();
    _rows = 0;
    // The run's segments, one page each, in the generator's order.
    for (const std::string& path : _manager.GetSegmentPaths()) {
        LevelData segment;
        // Segments that fail to load or hold no cells are passed over without leaving a gap, so
        // page numbers stay consecutive.
        if (!segment.Load(_details.levelNumber, path) || segment.cells.empty())
            continue;
        _pages.push_back(std::move(segment.cells));
        // All pages share the row count of the tallest segment: with 10 and 14 rows it is 14, and
        // SetupLevel reads cells past the end of the shorter page's codes as empty.
        _rows = std::max(_rows, segment.rows);
    }
    // One usable segment is enough to go on; the call fails only when none loads.
    if (_pages.empty()) {
        Engine::LogError(("level " + _details.levelName + ": no segment of the endless run loads").c_str());
        return false;
    }
    return true;
}

} // namespace Kelvane::Fizzgrove
