/*
 * Keeps a ring of upcoming shots and draws their colours by chance, weighted by what is on the
 * board and what was fired lately. After a shot, ClearCurrentEntry notes the fired type and
 * empties its slot; AdvanceQueue then adjusts the weights, turns the ring and refills it.
 * NextShotType supplies the new entries. It and the usability checks share m_colourCounts, so a
 * call that skips the recount relies on an earlier CountBoardColours for the same board.
 */
#include "source/game/ShotQueue.h"

#include "engine/Core/Random.h"
#include "source/game/BubbleLogic.h"
#include "source/game/base/GameHelper.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kColourKind = 1;
// The board model's level kind of a boss level.
constexpr int32_t kBossLevelKind = 3;
// Extra bits of colour bubbles that the queue does not count.
constexpr uint64_t kUncountedFlags = 1024 | 0x20000 | 2048;

bool IsCountable(const ActorPackBubble* _bubble)
{
    if (_bubble == nullptr || !_bubble->IsOnBoard())
        return false;
    const BubbleBase::BubbleType& type = _bubble->GetType();
    return type.kind == kColourKind && (type.flags & kUncountedFlags) == 0;
}

} // namespace

ShotQueue::ShotQueue(PuzzleBoardModel* _model) : m_model(_model)
{
    // All colours start at full weight, so the first draws depend on the board counts alone.
    m_colourWeights.fill(kMaxWeight);
}

ShotQueue::BubbleType ShotQueue::ColourEntry(int32_t _colour)
{
    BubbleType type;
    type.kind = kColourKind;
    type.colour = _colour;
    return type;
}

int32_t ShotQueue::QueueSize() const
{
    return GameHelper::GetSwapQueueSize();
}

void ShotQueue::FillQueue(bool _forceRandom)
{
    m_entries.clear();
    m_backupEntries.clear();
    const int32_t size = QueueSize();
    for (int32_t i = 0; i < size; ++i) {
        m_entries.push_back(NextShotType(_forceRandom, true));
        m_backupEntries.push_back(BubbleBase::kEmptyType);
    }
    m_currentIndex = 0;
}

ShotQueue::BubbleType ShotQueue::NextShotType(bool _forceRandom, bool _recount)
{
    if (_recount)
        CountBoardColours();
    // Preset colours come before everything else, even a forced random draw. Each is used up by
    // one call and is not checked against the board.
    if (!m_presetColours.empty()) {
        const int32_t colour = m_presetColours.front();
        m_presetColours.erase(m_presetColours.begin());
        return ColourEntry(colour);
    }
    if (_forceRandom)
        return ColourEntry(GetRandomColour());
    int32_t sum = 0;
    int32_t highest = 0;
    for (int32_t colour = 1; colour <= kColourCount; ++colour) {
        sum += m_colourCounts[size_t(colour)] * m_colourWeights[size_t(colour - 1)];
        if (m_colourCounts[size_t(colour)] > 0)
            highest = colour;
    }
    if (sum > 0)
        return ColourEntry(ColourForDraw(Engine::RandomRange(0, sum)));
    // The sum can be 0 with colours still on the board, once their weights have dropped to 0. If
    // only colour 4 is left with weight 0, highest is 4 and is returned; a random colour is used
    // only when nothing was counted.
    return ColourEntry(highest > 0 ? highest : GetRandomColour());
}

int32_t ShotQueue::ColourForDraw(int32_t _r) const
{
    int32_t total = 0;
    int32_t last = 0;
    for (int32_t colour = 1; colour <= kColourCount; ++colour) {
        if (m_colourCounts[size_t(colour)] <= 0)
            continue;
        total += m_colourCounts[size_t(colour)] * m_colourWeights[size_t(colour - 1)];
        last = colour;
        // A draw equal to the running total belongs to that colour. With products of 6 for colour
        // 1 and 3 for colour 2, draws 0 to 6 give colour 1 and 7 to 9 give colour 2. The total > 0
        // test keeps a draw of 0 from picking a leading colour of weight 0.
        if (total >= _r && total > 0)
            return colour;
    }
    return last;
}

const ShotQueue::BubbleType& ShotQueue::GetCurrentEntry() const
{
    if (m_currentIndex < 0 || size_t(m_currentIndex) >= m_entries.size())
        return BubbleBase::kEmptyType;
    return m_entries[size_t(m_currentIndex)];
}

const ShotQueue::BubbleType& ShotQueue::PeekNextEntry() const
{
    if (m_entries.empty())
        return BubbleBase::kEmptyType;
    int32_t next = m_currentIndex + 1;
    // Wraps at the shorter of the current queue size and the filled ring. An empty slot is
    // returned as it is, not skipped.
    if (next >= QueueSize() || size_t(next) >= m_entries.size())
        next = 0;
    return m_entries[size_t(next)];
}

const ShotQueue::BubbleType& ShotQueue::GetCurrentBackup() const
{
    if (m_currentIndex < 0 || size_t(m_currentIndex) >= m_backupEntries.size())
        return BubbleBase::kEmptyType;
    return m_backupEntries[size_t(m_currentIndex)];
}

ShotQueue::BubbleType ShotQueue::GetBackupEntry(int32_t _index) const
{
    if (_index < 0 || size_t(_index) >= m_backupEntries.size())
        return BubbleBase::kEmptyType;
    return m_backupEntries[size_t(_index)];
}

void ShotQueue::CopyOtherEntries(std::vector<BubbleType>& _out) const
{
    const size_t size = m_entries.size();
    // Lists the entries in firing order, without the current one: with 3 entries and index 1 it
    // appends slots 2 and 0.
    for (size_t step = 1; step < size; ++step)
        _out.push_back(m_entries[(size_t(m_currentIndex) + step) % size]);
}

bool ShotQueue::ContainsShotType(const BubbleType& _type, bool _skipCurrent) const
{
    const BubbleType current = GetCurrentEntry();
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const BubbleType& _entry) {
        return !(_skipCurrent && _entry == current) && _entry == _type;
    });
}

bool ShotQueue::IsQueueEntryUsable(const BubbleType& _type, bool _recount)
{
    if (_type == BubbleBase::kEmptyType)
        return false;
    if (_type.kind != kColourKind)
        return true;
    if (_type.colour <= 0 || _type.colour > kColourCount)
        return false;
    if (_recount)
        CountBoardColours();
    if (m_colourCounts[size_t(_type.colour)] > 0)
        return true;
    // When no colour was counted at all, any valid colour is usable; otherwise an empty board
    // would make every colour entry be replaced.
    return std::all_of(m_colourCounts.begin(), m_colourCounts.end(), [](int32_t _count) { return _count == 0; });
}

void ShotQueue::SetCurrentEntry(const BubbleType& _type)
{
    // The backups go one step deep: the next call overwrites them. Each old value must be copied
    // before the new one is written.
    m_currentTypeBackup = m_currentType;
    if (m_currentIndex >= 0 && size_t(m_currentIndex) < m_entries.size()) {
        if (size_t(m_currentIndex) < m_backupEntries.size())
            m_backupEntries[size_t(m_currentIndex)] = m_entries[size_t(m_currentIndex)];
        m_entries[size_t(m_currentIndex)] = _type;
    }
    m_currentType = _type;
}

void ShotQueue::SetReserveEntry(const BubbleType& _type)
{
    m_reserveTypeBackup = m_reserveType;
    m_reserveType = _type;
}

void ShotQueue::SetEntry(const BubbleType& _type, int32_t _index, bool _random)
{
    if (_index < 0 || size_t(_index) >= m_entries.size())
        return;
    if (size_t(_index) < m_backupEntries.size())
        m_backupEntries[size_t(_index)] = m_entries[size_t(_index)];
    // m_currentType is not updated here, even when _index is the current slot; a caller that
    // changes that slot has to do it.
    m_entries[size_t(_index)] = _random ? NextShotType(false, true) : _type;
}

void ShotQueue::ClearCurrentEntry()
{
    // Taken before SetCurrentEntry wipes m_currentType; AdvanceQueue later needs the fired colour
    // for the weights.
    m_firedType = m_currentType;
    SetCurrentEntry(BubbleBase::kEmptyType);
}

void ShotQueue::SkipEmptyEntries()
{
    const int32_t size = int32_t(m_entries.size());
    // Takes at most one full turn, so a ring of empty slots ends at the index where it began.
    // m_currentType is left to the caller.
    for (int32_t step = 0; step < size && GetCurrentEntry() == BubbleBase::kEmptyType; ++step)
        m_currentIndex = (m_currentIndex + 1) % size;
}

void ShotQueue::MoveToNextEntry()
{
    const int32_t size = int32_t(m_entries.size());
    // If every other slot is empty, neither the index nor the current type changes.
    for (int32_t step = 1; step < size; ++step) {
        const int32_t index = (m_currentIndex + step) % size;
        if (!(m_entries[size_t(index)] == BubbleBase::kEmptyType)) {
            m_currentIndex = index;
            m_currentType = GetCurrentEntry();
            return;
        }
    }
}

void ShotQueue::UpdateWeights(int32_t _colour)
{
    if (_colour <= 0 || _colour > kColourCount)
        return;
    // The fired colour becomes less likely and the others recover. Firing colour 2 twice from full
    // weights leaves it at kMaxWeight - 2; firing colour 1 next brings it back to kMaxWeight - 1.
    for (int32_t colour = 1; colour <= kColourCount; ++colour) {
        int32_t& weight = m_colourWeights[size_t(colour - 1)];
        if (colour == _colour)
            weight = std::max(weight - 1, 0);
        else if (weight <= kMaxWeight - 1)
            ++weight;
    }
}

void ShotQueue::AdvanceQueue(int32_t _shotsLeft, bool _forceRandom)
{
    if (m_entries.empty())
        return;
    UpdateWeights(m_firedType.colour);
    m_currentTypeBackup = m_reserveTypeBackup;
    // The fired slot stays empty so the ring turns to the bubble shown next; an unusable loaded
    // bubble that was never fired is replaced in place.
    const BubbleType drawn = NextShotType(_forceRandom, true);
    if (!(GetCurrentEntry() == BubbleBase::kEmptyType))
        m_entries[size_t(m_currentIndex)] = drawn;
    SkipEmptyEntries();
    const int32_t size = int32_t(m_entries.size());
    if (_shotsLeft < QueueSize()) {
        CountBoardColours();
        // With fewer shots left than slots, the ring runs dry one slot at a time. For 3 slots,
        // index 1 and 2 shots left, slot (2 + 1) % 3 = 0 is emptied and slots 1 and 2 hold the
        // last shots. With 0 left the current slot itself is emptied.
        const int32_t emptied = (std::max(_shotsLeft, 0) + m_currentIndex) % size;
        if (_shotsLeft == 1 && GetCurrentEntry() == BubbleBase::kEmptyType)
            m_entries[size_t(m_currentIndex)] = NextShotType(_forceRandom, true);
        m_entries[size_t(emptied)] = BubbleBase::kEmptyType;
    } else {
        // The slot behind the current one is normally the one just fired: after firing slot 0 the
        // index is 1 and slot 0 is refilled. From index 0 it wraps to the last slot.
        const int32_t behind = (m_currentIndex <= 0 ? size : m_currentIndex) - 1;
        SetEntry(NextShotType(_forceRandom, true), behind, false);
    }
    m_currentType = GetCurrentEntry();
    ReplaceUnusableEntries(_forceRandom);
}

void ShotQueue::ReplaceUnusableEntries(bool _forceRandom)
{
    const BubbleType current = GetCurrentEntry();
    // Relies on the counts AdvanceQueue has just made. Empty slots stay empty, since they mark
    // shots the player no longer has.
    for (BubbleType& entry : m_entries)
        if (!(entry == current) && !(entry == BubbleBase::kEmptyType) && !IsQueueEntryUsable(entry, false))
            entry = NextShotType(_forceRandom, true);
}

bool ShotQueue::RefreshForBoard()
{
    CountBoardColours();
    bool changed = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // The board does not change during the loop, so the single count above serves all entries.
        // Empty slots are unusable too and get filled here.
        if (IsQueueEntryUsable(m_entries[i], false))
            continue;
        const BubbleType fresh = NextShotType(false, false);
        if (int32_t(i) == m_currentIndex)
            SetCurrentEntry(fresh);
        else
            m_entries[i] = fresh;
        changed = true;
    }
    return changed;
}

void ShotQueue::CountRows(int32_t _fromRow, int32_t _toRow)
{
    // Adds to the existing counts for rows from _fromRow up to but not including _toRow. Colours
    // of 0 or less fall into slot 0, which is cleared below; those above kColourCount count as the
    // last colour.
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries())
        if (cell.y >= _fromRow && cell.y < _toRow && cell.x >= 0 && cell.x < m_model->GetGridSize().width &&
            IsCountable(entry.value))
            ++m_colourCounts[size_t(std::clamp(entry.value->GetType().colour, 0, kColourCount))];
    m_colourCounts[0] = 0;
}

void ShotQueue::CountBoardColours()
{
    m_colourCounts.fill(0);
    if (m_model == nullptr)
        return;
    int32_t rows = 0;
    // The row limit is exclusive, so a lowest bubble at y 11 gives 12 rows.
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries())
        rows = std::max(rows, int32_t(cell.y) + 1);
    CountRows(m_firstCountedRow, rows);
    if (std::any_of(m_colourCounts.begin(), m_colourCounts.end(), [](int32_t _count) { return _count > 0; }))
        return;
    // The rows above the play area count on every level but a boss level.
    const int32_t firstVisible = m_model->GetFirstLiveRow();
    if (m_model->IsBoardNonEmpty() && m_model->GetLevelKind() != kBossLevelKind && firstVisible > 0)
        CountRows(0, firstVisible);
}

int32_t ShotQueue::GetRandomColour()
{
    if (m_bubbleLogic != nullptr)
        return m_bubbleLogic->RandomColour();
    // The upper bound is exclusive, hence the + 1 to include the last colour.
    return Engine::RandomRange(1, kColourCount + 1);
}

int32_t ShotQueue::GetBoardRandomColour()
{
    std::vector<int32_t> present;
    // Each colour present gets the same chance, whatever its count or weight. The counts are those
    // of the last CountBoardColours.
    for (int32_t colour = 1; colour <= kColourCount; ++colour)
        if (m_colourCounts[size_t(colour)] > 0)
            present.push_back(colour);
    if (present.empty())
        return GetRandomColour();
    return present[size_t(Engine::RandomRange(0, int32_t(present.size())))];
}

} // namespace Kelvane::Fizzgrove
