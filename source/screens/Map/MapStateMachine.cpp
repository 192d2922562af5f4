/*
 * Builds one object per view state when the machine is made and then only moves a pointer between
 * them, so a state keeps its members from one visit to the next. A request that carries arguments
 * works in two steps: Enter makes the state current, running the old state's Exit and the new
 * one's Enter, and then the state's own Start receives the arguments. Touches take a separate path
 * through m_touchListener, which each change of state clears.
 */
#include "source/screens/Map/MapStateMachine.h"

#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

MapStateMachine::MapStateMachine(IMapViewStateOwner* _owner) : m_owner(_owner)
{
    // Each state receives this machine while it is still being built, so a state's constructor can
    // keep the pointer but cannot count on the other slots being filled.
    m_states[eState_UserInteraction] = std::make_unique<UserInteractionState>(this);
    m_states[eState_EndCommand] = std::make_unique<MapEndCommandState>(this);
    m_states[eState_Snap] = std::make_unique<MapSnapState>(this);
    m_states[eState_Tutorial] = std::make_unique<MapTutorialState>(this);
    m_states[eState_SpecialScreen] = std::make_unique<MapSpecialScreenState>(this);
    m_states[eState_MoveAvatar] = std::make_unique<MapMoveAvatarState>(this);
    m_states[eState_ShowScreen] = std::make_unique<MapShowScreenState>(this);
    m_states[eState_AdvertDisplaying] = std::make_unique<MapAdvertDisplayingState>(this);
    m_states[eState_HardLevelCelebration] = std::make_unique<MapHardLevelCompletionCelebrationState>(this);
    m_states[eState_PanAndZoom] = std::make_unique<MapPanAndZoomState>(this);
    m_states[eState_GateScreen] = std::make_unique<MapGateScreenState>(this);
    m_states[eState_GateUnlockedAnimation] = std::make_unique<MapPlayGateUnlockedAnimationState>(this);
    // Needs the table filled, as GetState reads from it. m_current is still null here, so no Exit
    // runs, only the idle state's Enter.
    ChangeState(GetState(eState_UserInteraction));
}

MapStateMachine::~MapStateMachine()
{
    // The states are members and outlive this body, so the last one can still run its Exit.
    ExitCurrentState();
}

void MapStateMachine::ChangeState(MapViewState* _state)
{
    // Asking for the current state again keeps its touch listener and leaves m_previous alone.
    if (_state == m_current)
        return;
    // Only a state that registers itself on entering takes touches.
    m_touchListener = nullptr;
    // Both pointers move before Exit and Enter run, so inside either call GetCurrentState already
    // answers the new state and GetPreviousState the one being left.
    m_previous = m_current;
    m_current = _state;
    if (m_previous != nullptr)
        m_previous->Exit();
    if (m_current != nullptr)
        m_current->Enter();
}

void MapStateMachine::ExitCurrentState()
{
    // m_current stays set, so the state still counts as current after its Exit.
    if (m_current != nullptr && m_owner != nullptr)
        m_current->Exit();
}

void MapStateMachine::Update(float _dt)
{
    if (Hud::GetInstance().IsCurrentScreenPopup())
        return;
    if (m_current != nullptr)
        m_current->Update(_dt);
}

void MapStateMachine::Enter(eState _id)
{
    ChangeState(GetState(_id));
}

void MapStateMachine::EnterUserInteraction()
{
    Enter(eState_UserInteraction);
}

void MapStateMachine::EndCommand()
{
    Enter(eState_EndCommand);
}

void MapStateMachine::SnapTo(float _x, float _y)
{
    // Enter has to come first: it lets the old state clean up and the new one reset before Start
    // hands over the target. The cast holds because the constructor put a MapSnapState in this
    // slot; the methods below rely on the same pairing.
    Enter(eState_Snap);
    static_cast<MapSnapState*>(GetState(eState_Snap))->Start(Engine::Vec2(_x, _y));
}

void MapStateMachine::MoveAvatar(IMapAvatar* _avatar, const std::vector<Engine::Vec2>& _path, int32_t _durationMs)
{
    Enter(eState_MoveAvatar);
    static_cast<MapMoveAvatarState*>(GetState(eState_MoveAvatar))->Start(_avatar, _path, _durationMs);
}

void MapStateMachine::ShowScreen(int32_t _kind, int32_t* _data)
{
    Enter(eState_ShowScreen);
    static_cast<MapShowScreenState*>(GetState(eState_ShowScreen))->Start(_kind, _data);
}

void MapStateMachine::ShowMapTutorial(int32_t _tutorialId, bool _flag)
{
    Enter(eState_Tutorial);
    static_cast<MapTutorialState*>(GetState(eState_Tutorial))->Start(_tutorialId, _flag);
}

void MapStateMachine::ShowSpecialScreen(int32_t _kind)
{
    Enter(eState_SpecialScreen);
    static_cast<MapSpecialScreenState*>(GetState(eState_SpecialScreen))->Start(_kind);
}

void MapStateMachine::ShowInterstitialAdvert()
{
    // There is no Start here, so a call while the advert state is current does nothing at all.
    Enter(eState_AdvertDisplaying);
}

void MapStateMachine::PlayHardLevelCelebration()
{
    Enter(eState_HardLevelCelebration);
    static_cast<MapHardLevelCompletionCelebrationState*>(GetState(eState_HardLevelCelebration))->Start(0);
}

void MapStateMachine::PanTo(const Engine::Vec2& _offset, int32_t _durationMs)
{
    Enter(eState_PanAndZoom);
    static_cast<MapPanAndZoomState*>(GetState(eState_PanAndZoom))->Start(_offset, _durationMs);
}

void MapStateMachine::PlayGateUnlockedAnimation(int32_t _areaId)
{
    Enter(eState_GateUnlockedAnimation);
    static_cast<MapPlayGateUnlockedAnimationState*>(GetState(eState_GateUnlockedAnimation))->Start(_areaId);
}

void MapStateMachine::FollowGatePopup(int32_t _areaId)
{
    Enter(eState_GateScreen);
    static_cast<MapGateScreenState*>(GetState(eState_GateScreen))->Start(_areaId);
}

bool MapStateMachine::OnTouchBegin(const Engine::Vec2& _position)
{
    // Without a listener the answer is true and nothing is called, so the touch counts as taken.
    // The other touch methods follow the same rule.
    return m_touchListener == nullptr || m_touchListener->OnTouchBegin(_position);
}

bool MapStateMachine::OnTouchMove(const Engine::Vec2& _position)
{
    return m_touchListener == nullptr || m_touchListener->OnTouchMove(_position);
}

bool MapStateMachine::OnTouchEnd(const Engine::Vec2& _position)
{
    return m_touchListener == nullptr || m_touchListener->OnTouchEnd(_position);
}

bool MapStateMachine::OnTwoTouchBegin(const Engine::Vec2& _first, const Engine::Vec2& _second)
{
    return m_touchListener == nullptr || m_touchListener->OnTwoTouchBegin(_first, _second);
}

bool MapStateMachine::OnTwoTouchMove(const Engine::Vec2& _first, const Engine::Vec2& _second)
{
    return m_touchListener == nullptr || m_touchListener->OnTwoTouchMove(_first, _second);
}

bool MapStateMachine::OnTwoTouchEnd()
{
    return m_touchListener == nullptr || m_touchListener->OnTwoTouchEnd();
}

} // namespace Kelvane::Fizzgrove
