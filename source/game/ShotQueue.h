#pragma once
#include "source/game/levelfile/BubbleBase.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class BubbleLogic;
class PuzzleBoardModel;

// The launcher's ring of upcoming bubbles: the loaded one and those the player
// can swap to. New colours are drawn from the colours on the board, weighted by
// their bubble counts and by a per-colour weight that drops each time the
// colour is shot and recovers while others are; entries whose colour left the
// board are replaced. The board manager owns it; the model and the spawn logic
// are borrowed. Every draw goes through Engine::RandomRange.
class ShotQueue {
public:
    using BubbleType = BubbleBase::BubbleType;

    static constexpr int32_t kColourCount = 8;
    static constexpr int32_t kMaxWeight = 4;

    explicit ShotQueue(PuzzleBoardModel* _model);

    void SetBubbleLogic(BubbleLogic* _logic) { m_bubbleLogic = _logic; }
    void SetFirstCountedRow(int32_t _row) { m_firstCountedRow = _row; }

    // A fresh ring of queue-size entries with empty backups; the first is loaded.
    void FillQueue(bool _forceRandom);
    // The type of a new entry: a preset colour first, else a forced random
    // colour, else a weighted draw over the board's colours.
    BubbleType NextShotType(bool _forceRandom, bool _recount);
    void NextShotTypeInto(BubbleType& _out, bool _forceRandom) { _out = NextShotType(_forceRandom, true); }
    void RollReserve(bool _forceRandom) { m_reserveType = NextShotType(_forceRandom, true); }
    static void CopyShotType(BubbleType& _out, const BubbleType& _in) { _out = _in; }

    // The loaded entry; the empty descriptor before the ring is filled.
    const BubbleType& GetCurrentEntry() const;
    // The entry after the loaded one, wrapping round.
    const BubbleType& PeekNextEntry() const;
    const BubbleType& GetReserveEntry() const { return m_reserveType; }
    const BubbleType& GetReserveBackup() const { return m_reserveTypeBackup; }
    const std::vector<BubbleType>& GetQueueEntries() const { return m_entries; }
    const BubbleType& GetCurrentBackup() const;
    BubbleType GetBackupEntry(int32_t _index) const;
    int32_t GetCurrentIndex() const { return m_currentIndex; }
    const BubbleType& GetFiredType() const { return m_firedType; }
    int32_t GetColourWeight(int32_t _colour) const { return m_colourWeights[size_t(_colour - 1)]; }
    int32_t GetColourCount(int32_t _colour) const { return m_colourCounts[size_t(_colour)]; }
    std::vector<int32_t>& GetPresetColours() { return m_presetColours; }

    // Appends the entries after the loaded one in ring order.
    void CopyOtherEntries(std::vector<BubbleType>& _out) const;
    // With _skipCurrent, entries equal to the loaded one do not count.
    bool ContainsShotType(const BubbleType& _type, bool _skipCurrent) const;
    // Not empty, not colour 0, and (for colour bubbles) a colour on the board
    // or no colour on the board at all.
    bool IsQueueEntryUsable(const BubbleType& _type, bool _recount);

    void SetCurrentEntry(const BubbleType& _type);
    void SetReserveEntry(const BubbleType& _type);
    // An index outside the ring changes nothing.
    void SetEntry(const BubbleType& _type, int32_t _index, bool _random);
    // Restores a saved ring.
    void SetQueueEntries(const std::vector<BubbleType>& _entries) { m_entries = _entries; }
    // The loaded bubble was fired: it is remembered and its slot emptied.
    void ClearCurrentEntry();
    // Moves the loaded index to the next entry that is not empty (a full turn at most).
    void SkipEmptyEntries();
    // The ring turns on to the next entry that is not empty (the swap): the loaded entry goes
    // to the back; nothing when no other entry holds a bubble.
    void MoveToNextEntry();
    // After a resolved shot: weights, a fresh entry behind the loaded one, and
    // never more bubbles shown than shots are left.
    void AdvanceQueue(int32_t _shotsLeft, bool _forceRandom);
    // Replaces the entries whose colour left the board; true when one changed.
    bool RefreshForBoard();
    void CountBoardColours();
    int32_t GetRandomColour();
    int32_t GetBoardRandomColour();
    // The weighted walk for a draw _r in 0 .. sum - 1 of count x weight: the
    // first present colour at which the running total reaches _r.
    int32_t ColourForDraw(int32_t _r) const;

private:
    static BubbleType ColourEntry(int32_t _colour);
    void UpdateWeights(int32_t _colour);
    void ReplaceUnusableEntries(bool _forceRandom);
    void CountRows(int32_t _fromRow, int32_t _toRow);
    int32_t QueueSize() const;

    PuzzleBoardModel* m_model;
    BubbleLogic* m_bubbleLogic = nullptr;
    int32_t m_firstCountedRow = 0;
    std::array<int32_t, kColourCount + 1> m_colourCounts{};
    std::array<int32_t, kColourCount> m_colourWeights{};
    BubbleType m_currentType;
    BubbleType m_reserveType;
    std::vector<BubbleType> m_backupEntries;
    BubbleType m_currentTypeBackup;
    BubbleType m_reserveTypeBackup;
    std::vector<BubbleType> m_entries;
    int32_t m_currentIndex = 0;
    BubbleType m_firedType;
    std::vector<int32_t> m_presetColours;
};

} // namespace Kelvane::Fizzgrove
