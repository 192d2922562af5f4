#pragma once
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/game/BubbleLogic.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardCB.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/game/PackHitEvent.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/actors/PackBubblePool.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/GameSimulationLayer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Helpers shared by the board tests, the replay driver and the board benchmark:
// a board over the level's real physics layer and actor pool, a listener that
// records every call, and the replay of a level with a seed and a list of shots.
namespace Kelvane::Fizzgrove::Testing {

using Cell = PositionTemplate<short>;
using BubbleType = BubbleBase::BubbleType;

// The listener: records each call as one line ("OnMatch 3"), keeps the pops and
// releases whole, and places the bodies of bubbles shown on the board as the
// board manager does. Answers come from its public fields.
class RecordingBoardListener : public IPuzzleBoardModelCB {
public:
    explicit RecordingBoardListener(const BoardGeometry* _geometry) : m_geometry(_geometry) {}

    struct Release {
        Cell cell;
        Engine::Vec2 velocity;
        BubbleType type;
    };

    // The recorded lines that start with _prefix, in order.
    std::vector<std::string> Lines(const std::string& _prefix) const;
    void Clear();

    // Off: nothing is recorded (the benchmark's listener).
    bool record = true;
    std::vector<std::string> calls;
    std::vector<BubblePopInfo> pops;
    std::vector<Release> releases;
    // Cells under a hovering blocker.
    std::vector<Cell> covered;
    int32_t currentColour = 1;
    BubbleType currentShot;
    BubbleLogic* bubbleLogic = nullptr;
    bool settled = false;

    bool OnBoardSettled() override { return settled; }
    void OnBoardChanged(bool _withPosition) override;
    void OnBubbleChanged(ActorPackBubble* _bubble, Cell _cell, bool _withPosition) override;
    void OnBubbleAttached(Cell _cell, ActorPackBubble* _bubble) override;
    void OnMatch(const Engine::Vec2& _position, const BubbleType& _shot, int32_t _count, int32_t _bounces,
                 int32_t _info) override;
    void OnNoMatch(const BubbleType& _shot, Cell _cell, bool _quiet) override;
    void OnBoardChange(const BubbleType& _type, Cell _cell, int32_t _value, int32_t _colour) override;
    void OnAreaCellHit(Cell _cell, Cell _centre, int32_t _distance) override;
    void OnBubblePopped(const BubblePopInfo& _info) override;
    void OnBubbleReleased(Cell _cell, const Engine::Vec2& _velocity, const BubbleType& _type, float _level,
                          float _maxLevel) override;
    void SpawnFallingBubbleAt(Cell _cell, const BubbleType& _type, const Engine::Vec2& _offset,
                              float _angle) override;
    void OnBubblesDropped(int32_t _count, const Engine::Vec2& _position) override;
    void OnBubbleTransferred(Cell _from, Cell _to, int32_t _order, const BubbleType& _type) override;
    void ScrollDown(bool _atLimit, int16_t _rowShift, int16_t _rowOffset) override;
    void ScrollUp(bool _atLimit, int16_t _rowShift, int16_t _rowOffset) override;
    void OnRowsShifted(int16_t _rowShift, int16_t _rowOffset, float _remaining) override;
    void PlayCellAnimation(uint32_t _assetId, Cell _cell, uint32_t _delay) override;
    void PlayPopNode(const BubbleType& _type, Cell _cell, uint32_t _delay) override;
    void PlayBubblePopEffect(const Engine::Vec2& _position, const BubbleType& _type) override;
    void ShiftPulsesUp(int32_t _rows) override;
    void ShiftPulsesDown(int32_t _rows) override;
    bool IsScrolling() override { return false; }
    void OnForecastingChanged() override;
    void OnBossCellFound(Cell _cell) override;
    void ShowBubble(ActorPackBubble* _bubble) override;
    void OnCoveredCellHit(Cell _cell) override;
    bool IsCoveredByBlocker(Cell _cell) override;
    void GetHoveringBlockerCells(Engine::Array<Cell>& _cells) override;
    void OnCellCleared(Cell _cell, uint32_t _delay) override;
    void SquashPack(Cell _cell, int32_t _radius, float _amplitude) override;
    void GetScrollRemaining(float& _remaining, float& _target) override;
    void AddDirectedLineBubble(ActorPackBubble* _bubble) override;
    void OnBubbleStruck(ActorPackBubble* _bubble, Cell _cell, float _strength) override;
    void OnLinkedBubbleRemoved(ActorPackBubble* _bubble) override;
    void PlayCellEffect(uint32_t _assetId, Cell _cell, int32_t _colour, uint32_t _delay, int32_t _soundId) override;
    HoveringBlocker* GetHoveringBlockerAt(Cell _cell) override;
    int32_t GetObjectiveType() override { return 0; }
    void OnDirectionChanged(Cell _cell, int32_t _direction) override;
    void OnCoreHit(Cell _cell, int32_t _kind) override;
    void PulseCountdown(Cell _cell, uint32_t _period, uint32_t _randomGap, float _fromScale, float _toScale) override;
    void UpdateCountdownPulse(Cell _cell, uint32_t _period, float _fromScale, float _toScale) override;
    void StopPulse(Cell _cell) override;
    void HideBubble(Cell _cell) override;
    Engine::Vec2 GetCellPosition(Cell _cell, bool _rotated) override;
    Cell WorldToCell(const Engine::Vec2& _position) override;
    bool IsCellOnScreen(Cell _cell) override;
    void OnBubbleCreated(Cell _cell, ActorPackBubble* _bubble) override;
    void AddFreeBubble(ActorPackBubble* _bubble, const FreeBubbleInfo& _info) override;
    void OnBubbleRemoved(ActorPackBubble* _bubble) override;
    bool FindFallingBubbles(Cell _cell, Engine::Array<IActor*>& _actors) override;
    void OnShotAttached(Cell _cell, Cell _targetCell, const Engine::Vec2& _cellCentre,
                        const Engine::Vec2& _direction, float _shotValue) override;
    BubbleType GetCurrentShotType() override { return currentShot; }
    int32_t GetCurrentColour() override { return currentColour; }
    int32_t GetTransformValue() override { return currentColour; }
    bool RefreshShotQueue() override;
    void OnTimeBonus(Cell _cell, int32_t _step) override;
    void OnConversionLaunched(ActorPackBubble* _source, const BubbleType& _type, Cell _sourceCell, Cell _target,
                              uint32_t _delay) override;
    void PlayCollectEffectA(ActorPackBubble* _bubble, uint32_t _delay) override;
    void PlayCollectEffectB(ActorPackBubble* _bubble, uint32_t _delay) override;
    PhysicsWorld* GetPhysicsWorld() override { return nullptr; }
    int32_t GetNextForecastPage() override { return 0; }
    BubbleLogic* GetBubbleLogic() override { return bubbleLogic; }
    void OnSpecialBubbleTriggered(ActorPackBubble* _bubble, int32_t _data) override;
    void OnBubbleSet(ActorPackBubble* _bubble) override;
    void OnBlastCentre(const Engine::Vec2& _position, const BubbleType& _type, uint32_t _effectId) override;
    void ReleaseHeld(bool _idle) override;
    bool WantsHeldRelease() override { return false; }
    void AttachCellOverlay(Cell _cell) override;

private:
    // The line is made only when recording.
    template <typename F>
    void Note(F _line)
    {
        if (record)
            calls.push_back(_line());
    }
    // The bubble's collider on at its cell, as the board manager shows a bubble.
    void PlaceBody(ActorPackBubble* _bubble, Cell _cell);

    const BoardGeometry* m_geometry;
};

// The level's side of a board manager: records what the manager relays (a
// line for the calls tests look at, and the releases whole).
class RecordingBoardOwner : public IPuzzleBoardCB {
public:
    struct Release {
        Cell cell;
        Engine::Vec2 position;
        Engine::Vec2 velocity;
    };

    std::vector<std::string> calls;
    std::vector<Release> releases;
    // The falling bubbles tied to one cell.
    Cell fallingCell;
    std::vector<IActor*> fallingBubbles;

    void OnBubblePopped(const BubblePopInfo&) override { calls.push_back("OnBubblePopped"); }
    bool OnBoardSettled() override { return false; }
    void OnMatch(const Engine::Vec2&, const BubbleType&, int32_t _count, int32_t, int32_t) override
    {
        calls.push_back("OnMatch " + std::to_string(_count));
    }
    void OnNoMatch(const BubbleType&, Cell, bool) override { calls.push_back("OnNoMatch"); }
    void OnBoardChange(const BubbleType&, Cell, int32_t, int32_t) override {}
    void OnAreaCellHit(Cell, Cell, int32_t) override {}
    void PlayBubblePopEffect(const Engine::Vec2&, const BubbleType&) override {}
    void OnBlastCentre(const Engine::Vec2&, const BubbleType&, uint32_t) override {}
    void OnBubbleReleased(Cell _cell, const Engine::Vec2& _position, const Engine::Vec2& _velocity,
                          const ReleasedBubble&) override
    {
        releases.push_back({_cell, _position, _velocity});
    }
    void OnSpawnFallingBubble(const Engine::Vec2&, const BubbleType&, const Engine::Vec2&, float) override {}
    void OnBubblesDropped(int32_t, const Engine::Vec2&) override {}
    void OnBubbleTransferred(const Engine::Vec2&, const Engine::Vec2&, int32_t, const BubbleType&) override {}
    void OnScrollDownStarted(bool) override {}
    void OnScrollUpStarted(bool) override {}
    void OnRowsScrolled(int32_t, bool) override {}
    void OnScrollFinished() override {}
    void OnForecastingChanged() override {}
    void OnBossCellFound(Cell) override {}
    void OnClockBubblePopped(const BubbleType&, IActor*) override {}
    void OnCollectiblePopped(Cell, int32_t) override {}
    bool CollectFallingBubblesAt(Cell _cell, Engine::Array<IActor*>& _actors) override
    {
        _actors.Clear();
        if (_cell != fallingCell)
            return false;
        for (IActor* actor : fallingBubbles)
            _actors.Add(actor);
        return !fallingBubbles.empty();
    }
    bool HasFallingBubbleAt(Cell) override { return false; }
    void OnBubbleStruck(ActorPackBubble*, Cell, float) override {}
    void OnLinkedBubbleRemoved(ActorPackBubble*) override {}
    void OnShotQueueChanged() override { calls.push_back("OnShotQueueChanged"); }
    void OnTimeBonus(Cell, int32_t) override {}
    void OnConversionLaunched(ActorPackBubble*, const BubbleType&, Cell, Cell, uint32_t) override {}
    void OnCollectEffectA(ActorPackBubble*, uint32_t) override {}
    void OnCollectEffectB(ActorPackBubble*, uint32_t) override {}
    void OnSpecialBubbleTriggered(ActorPackBubble*, int32_t _data) override
    {
        calls.push_back("OnSpecialBubbleTriggered " + std::to_string(_data));
    }
    void OnBubbleSet(ActorPackBubble*) override {}
    int32_t GetNextForecastPage() override { return 0; }
    int32_t GetObjectiveType() override { return 0; }
    PhysicsWorld* GetPhysicsWorld() override { return nullptr; }
    void UpdateEmptyTopCellsDisplay() override {}
    void SetBoardIdle(bool) override {}
    bool IsAngerMeterCharged() override { return false; }
};

std::string ToString(Cell _cell);

// The running application for tests that need its components (the event services).
struct WindowlessApplication : Engine::Testing::WindowlessApplication {
    WindowlessApplication() : Engine::Testing::WindowlessApplication("test") {}
};

// One board of 13 columns on the level's physics layer and actor pool, with
// its spawn logic and a recording listener.
class BoardRig {
public:
    explicit BoardRig(int32_t _levelKind = 0, bool _spinning = false, int16_t _width = 13);

    // Writes the cells into the forecast and builds the board from it.
    void Load(const std::vector<std::pair<Cell, BubbleType>>& _cells);
    // The level's board: its file read through the catalogue's details, set up by the spawn logic.
    bool LoadLevel(const std::string& _levelName, int32_t _seed);
    // A player's shot coming to rest in the cell.
    PackHitEvent Hit(Cell _cell, const BubbleType& _type) const;
    void Shoot(Cell _cell, const BubbleType& _type);
    // Frames of 16 ms of what the board manager runs each frame, until no pack event is queued (at most _frames).
    void Settle(int32_t _frames = 600);
    ActorPackBubble* At(Cell _cell) const { return model->GetPackBubbleAt(_cell); }

    GameSimulationLayer layer;
    PackBubblePool pool;
    BoardGeometry geometry;
    RecordingBoardListener listener;
    std::unique_ptr<PuzzleBoardModel> model;
    std::unique_ptr<BubbleLogic> logic;
    MapDescriptionLevelDetails details;
};

// The bundle's levels and spawn logic as the file layer's bundle folder (a
// temporary copy of the built bundle's files). _bundle defaults to KELVANE_BUNDLE.
class BundleFolders {
public:
    explicit BundleFolders(const std::filesystem::path& _bundle);

private:
    Engine::Testing::TempFolders m_folders;
};

struct ReplayShot {
    Cell cell;
    BubbleType type;
};

// "c,r,kind,colour" items separated by ';'; false on a malformed list.
bool ParseShots(const std::string& _text, std::vector<ReplayShot>& _shots);
// Loads the level with the seed, attaches the shots one by one with a settled
// board after each, and returns the board hash; 0 when the level does not load.
uint64_t ReplayLevel(BoardRig& _rig, const std::string& _levelName, int32_t _seed,
                     const std::vector<ReplayShot>& _shots);

} // namespace Kelvane::Fizzgrove::Testing
