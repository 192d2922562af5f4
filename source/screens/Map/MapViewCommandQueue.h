#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class IMapAvatar;
class MapStateMachine;

// One step of a map script: running it switches the state machine into the state
// that carries the step out.
class IMapViewCommand {
public:
    explicit IMapViewCommand(MapStateMachine* _machine) : m_machine(_machine) {}
    virtual ~IMapViewCommand() = default;
    virtual bool Execute() = 0;

protected:
    MapStateMachine* m_machine;
};

// Sets the player's current location; the end-command state hands control back.
class SetLocationCommand : public IMapViewCommand {
public:
    SetLocationCommand(MapStateMachine* _machine, int32_t _mapId, int32_t _level)
        : IMapViewCommand(_machine), m_mapId(_mapId), m_level(_level) {}
    bool Execute() override;
    int32_t GetMapId() const { return m_mapId; }
    int32_t GetLevel() const { return m_level; }

private:
    int32_t m_mapId;
    int32_t m_level;
};

// Opens a queued screen; its data, when any, passes to the show-screen state.
class ShowScreenCommand : public IMapViewCommand {
public:
    ShowScreenCommand(MapStateMachine* _machine, int32_t _kind, std::unique_ptr<int32_t> _data)
        : IMapViewCommand(_machine), m_kind(_kind), m_data(std::move(_data)) {}
    bool Execute() override;
    int32_t GetKind() const { return m_kind; }
    const int32_t* GetData() const { return m_data.get(); }

private:
    int32_t m_kind;
    std::unique_ptr<int32_t> m_data;
};

class MoveAvatarAlongPathCommand : public IMapViewCommand {
public:
    MoveAvatarAlongPathCommand(MapStateMachine* _machine, IMapAvatar* _avatar, std::vector<Engine::Vec2> _path,
                               int32_t _durationMs)
        : IMapViewCommand(_machine), m_avatar(_avatar), m_path(std::move(_path)), m_durationMs(_durationMs) {}
    bool Execute() override;

private:
    IMapAvatar* m_avatar;
    std::vector<Engine::Vec2> m_path;
    int32_t m_durationMs;
};

class PlayHardLevelCompletionCelebrationCommand : public IMapViewCommand {
public:
    using IMapViewCommand::IMapViewCommand;
    bool Execute() override;
};

// Pans the view to an offset.
class PanAndZoomCommand : public IMapViewCommand {
public:
    PanAndZoomCommand(MapStateMachine* _machine, const Engine::Vec2& _offset, int32_t _durationMs)
        : IMapViewCommand(_machine), m_offset(_offset), m_durationMs(_durationMs) {}
    bool Execute() override;

private:
    Engine::Vec2 m_offset;
    int32_t m_durationMs;
};

// The gate of an area opens on the map (_follow false), or the map follows up the gate
// popup of an area once it has closed (_follow true).
class GateCommand : public IMapViewCommand {
public:
    GateCommand(MapStateMachine* _machine, int32_t _areaId, bool _follow)
        : IMapViewCommand(_machine), m_areaId(_areaId), m_follow(_follow) {}
    bool Execute() override;

private:
    int32_t m_areaId;
    bool m_follow;
};

// The map's script: commands run one at a time, first pushed first, each when the
// step before it has finished. Commands still queued when the queue goes are deleted
// without running.
class MapViewCommandQueue {
public:
    // The kinds of screen a ShowScreenCommand opens.
    enum eScreen : int32_t {
        eScreen_None = 0,
        eScreen_Gate = 1,
        eScreen_LevelInfo = 2,
        eScreen_AreaUnlocked = 3,
        eScreen_Update = 4,
        eScreen_NoConnection = 5,
        eScreen_Meta = 6,
        eScreen_GuestBirdInfo = 7,
    };

    explicit MapViewCommandQueue(MapStateMachine* _machine) : m_machine(_machine) {}

    bool IsEmpty() const { return m_commands.empty(); }
    size_t GetCount() const { return m_commands.size(); }
    const IMapViewCommand* GetCommand(size_t _index) const { return m_commands[_index].get(); }
    void Push(std::unique_ptr<IMapViewCommand> _command) { m_commands.push_back(std::move(_command)); }
    // Runs and deletes the front command and answers what it answered; false when empty.
    bool RunNext();

    void PushSetLocation(int32_t _mapId, int32_t _level);
    void PushMoveAvatar(IMapAvatar* _avatar, const std::vector<Engine::Vec2>& _path, int32_t _durationMs);
    void PushHardLevelCelebration();
    void PushGateScreen(int32_t _areaId);
    // After the gate popup of the area has closed: an opened gate queues its sequence.
    void PushFollowGatePopup(int32_t _areaId);
    void PushPanTo(const Engine::Vec2& _offset, int32_t _durationMs);
    void PushGateUnlockedAnimation(int32_t _areaId);
    // The location moves to the level on map 1, then its information opens.
    void PushLevelInfo(int32_t _level);
    void PushAreaUnlocked(int32_t _areaId);
    void PushUpdatePopup();
    void PushNoConnectionPopup();
    void PushMetaScreen();
    void PushGuestBirdInfo();

private:
    void PushScreen(int32_t _kind, std::unique_ptr<int32_t> _data = nullptr);

    MapStateMachine* m_machine;
    std::deque<std::unique_ptr<IMapViewCommand>> m_commands;
};

} // namespace Kelvane::Fizzgrove
