/*
 * Turns requests for map steps into command objects and plays them back against the state machine.
 * The Push methods wrap their arguments in a command at the back of the deque, and RunNext takes
 * one from the front. Its Execute calls the machine, which switches state and starts the step
 * there.
 */
#include "source/screens/Map/MapViewCommandQueue.h"

#include "source/screens/Map/MapStateMachine.h"

namespace Kelvane::Fizzgrove {

bool SetLocationCommand::Execute()
{
    // The location changes at once and needs no state of its own, so the end-command state is
    // entered just to close the step.
    m_machine->GetOwner()->SetLocation(m_mapId, m_level);
    m_machine->EndCommand();
    return true;
}

bool ShowScreenCommand::Execute()
{
    // Ownership of the data leaves the command here, so GetData answers null afterwards and the
    // command can be run only once.
    m_machine->ShowScreen(m_kind, m_data.release());
    return true;
}

bool MoveAvatarAlongPathCommand::Execute()
{
    m_machine->MoveAvatar(m_avatar, m_path, m_durationMs);
    return true;
}

bool PlayHardLevelCompletionCelebrationCommand::Execute()
{
    m_machine->PlayHardLevelCelebration();
    return true;
}

bool PanAndZoomCommand::Execute()
{
    m_machine->PanTo(m_offset, m_durationMs);
    return true;
}

bool GateCommand::Execute()
{
    if (m_follow)
        m_machine->FollowGatePopup(m_areaId);
    else
        m_machine->PlayGateUnlockedAnimation(m_areaId);
    return true;
}

bool MapViewCommandQueue::RunNext()
{
    if (m_commands.empty())
        return false;
    // Off the queue first: running it may push more.
    std::unique_ptr<IMapViewCommand> command = std::move(m_commands.front());
    // The moved-from slot holds a null pointer until this pop. The command itself lives in the
    // local variable until Execute has returned.
    m_commands.pop_front();
    return command->Execute();
}

void MapViewCommandQueue::PushSetLocation(int32_t _mapId, int32_t _level)
{
    Push(std::make_unique<SetLocationCommand>(m_machine, _mapId, _level));
}

void MapViewCommandQueue::PushMoveAvatar(IMapAvatar* _avatar, const std::vector<Engine::Vec2>& _path,
                                         int32_t _durationMs)
{
    Push(std::make_unique<MoveAvatarAlongPathCommand>(m_machine, _avatar, _path, _durationMs));
}

void MapViewCommandQueue::PushHardLevelCelebration()
{
    Push(std::make_unique<PlayHardLevelCompletionCelebrationCommand>(m_machine));
}

void MapViewCommandQueue::PushScreen(int32_t _kind, std::unique_ptr<int32_t> _data)
{
    Push(std::make_unique<ShowScreenCommand>(m_machine, _kind, std::move(_data)));
}

void MapViewCommandQueue::PushGateScreen(int32_t _areaId)
{
    // The area id goes on the heap because the command, and later the state, owns its data through
    // a pointer.
    PushScreen(eScreen_Gate, std::make_unique<int32_t>(_areaId));
}

void MapViewCommandQueue::PushFollowGatePopup(int32_t _areaId)
{
    Push(std::make_unique<GateCommand>(m_machine, _areaId, true));
}

void MapViewCommandQueue::PushPanTo(const Engine::Vec2& _offset, int32_t _durationMs)
{
    Push(std::make_unique<PanAndZoomCommand>(m_machine, _offset, _durationMs));
}

void MapViewCommandQueue::PushGateUnlockedAnimation(int32_t _areaId)
{
    Push(std::make_unique<GateCommand>(m_machine, _areaId, false));
}

void MapViewCommandQueue::PushLevelInfo(int32_t _level)
{
    // The order matters: the level information screen gets no level in its data and opens for the
    // current location. PushLevelInfo(8) first sets map 1, level 8, and the screen then reads 8
    // back.
    PushSetLocation(1, _level);
    PushScreen(eScreen_LevelInfo);
}

void MapViewCommandQueue::PushAreaUnlocked(int32_t _areaId)
{
    PushScreen(eScreen_AreaUnlocked, std::make_unique<int32_t>(_areaId));
}

void MapViewCommandQueue::PushUpdatePopup()
{
    PushScreen(eScreen_Update);
}

void MapViewCommandQueue::PushNoConnectionPopup()
{
    PushScreen(eScreen_NoConnection);
}

void MapViewCommandQueue::PushMetaScreen()
{
    PushScreen(eScreen_Meta);
}

void MapViewCommandQueue::PushGuestBirdInfo()
{
    PushScreen(eScreen_GuestBirdInfo);
}

} // namespace Kelvane::Fizzgrove
