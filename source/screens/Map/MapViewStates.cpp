#include "source/screens/Map/MapViewStates.h"

#include "source/map/MapAvatar.h"
#include "source/screens/Map/MapStateMachine.h"

#include <memory>

namespace Kelvane::Fizzgrove {

IMapViewStateOwner& MapViewState::Controller() const
{
    return *m_machine->GetOwner();
}

void UserInteractionState::Enter()
{
    m_touching = false;
    m_dragging = false;
    m_machine->SetTouchListener(this);
}

bool UserInteractionState::OnTouchBegin(const Engine::Vec2& _position)
{
    m_touching = true;
    m_dragging = false;
    m_start = m_last = _position;
    Controller().OnTouchDown(_position);
    return true;
}

bool UserInteractionState::OnTouchMove(const Engine::Vec2& _position)
{
    if (!m_touching)
        return true;
    const Engine::Vec2 moved = _position - m_start;
    if (!m_dragging && moved.x * moved.x + moved.y * moved.y > kDragThreshold * kDragThreshold) {
        m_dragging = true;
        Controller().OnTouchDragged(_position);
    }
    if (m_dragging)
        Controller().ScrollBy(_position.y - m_last.y);
    m_last = _position;
    return true;
}

bool UserInteractionState::OnTouchEnd(const Engine::Vec2& _position)
{
    if (m_touching && !m_dragging)
        Controller().OnTouchReleased(_position);
    m_touching = false;
    m_dragging = false;
    return true;
}

void MapEndCommandState::Update(float /*_dt*/)
{
    Controller().NextCommand();
}

void MapSnapState::Start(const Engine::Vec2& _point)
{
    Controller().SetViewOffset(_point);
}

void MapSnapState::Update(float /*_dt*/)
{
    Controller().NextCommand();
}

void MapMoveAvatarState::Start(IMapAvatar* _avatar, const std::vector<Engine::Vec2>& _path, int32_t _durationMs)
{
    m_remainingMs = float(_durationMs);
    if (_avatar != nullptr)
        _avatar->MoveAlongPath(_path, uint32_t(_durationMs > 0 ? _durationMs : 0));
}

void MapMoveAvatarState::Update(float _dt)
{
    m_remainingMs -= _dt;
    if (m_remainingMs <= 0.0f)
        Controller().NextCommand();
}

void MapShowScreenState::Start(int32_t _kind, int32_t* _data)
{
    const std::unique_ptr<int32_t> data(_data);
    Controller().ShowQueuedScreen(_kind, data.get());
}

void MapShowScreenState::Update(float /*_dt*/)
{
    Controller().NextCommand();
}

} // namespace Kelvane::Fizzgrove
