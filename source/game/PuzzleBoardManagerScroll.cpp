// The board's vertical scroll: the model asks for it, the manager moves every
// board bubble's body and the ceiling guard at a constant speed, lets the model
// shift its rows one at a time as the top edge passes its target, and stops.
#include "source/game/base/BoardGeometry.h"
#include "source/game/IPuzzleBoardCB.h"
#include "source/game/PackAnimationsManager.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/ScrollInfo.h"
#include "source/game/actors/ActorCeiling.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/HoveringBlockerManager.h"

namespace Kelvane::Fizzgrove {

namespace {

// The bubble radius in whole pixels: the board's top edge sits this far above row 0's centres.
constexpr int32_t kRadius = 29;
// StartScrollMotion multiplies these by four, so 1.5, 3 and 5 reach the bodies as velocities of 6,
// 12 and 20.
constexpr float kNormalScrollSpeed = 1.5f;
constexpr float kFastScrollSpeed = 3.0f;
constexpr float kMaxIntroScrollSpeed = 5.0f;

} // namespace

// _target is a position on the same scale as _start, not a distance. The active flag raised here
// stays up until FinishScroll, and IsScrolling reports it.
void ScrollInfo::Start(int16_t _rows, int32_t _direction, float _start, float _target)
{
    rows = _rows;
    direction = _direction;
    start = _start;
    target = _target;
    active = true;
}

void PuzzleBoardManager::SetNormalScrollSpeed()
{
    m_scrollSpeed = kNormalScrollSpeed;
}

void PuzzleBoardManager::SetFastScrollSpeed()
{
    m_scrollSpeed = kFastScrollSpeed;
}

void PuzzleBoardManager::SetMaxIntroScrollSpeed()
{
    m_scrollSpeed = kMaxIntroScrollSpeed;
    m_packAnimationsManager->OnMaxSpeedReached();
}

// Maps progress linearly: 0 gives 1, 0.5 gives 3 and 1 gives 5, the same as kMaxIntroScrollSpeed.
// Bodies already moving keep their velocity, because the new speed is read when a scroll starts.
void PuzzleBoardManager::SetIntroScrollSpeed(float _progress)
{
    m_scrollSpeed = _progress * 4.0f + 1.0f;
    if (_progress == 1.0f)
        m_packAnimationsManager->OnMaxSpeedReached();
}

void PuzzleBoardManager::ScrollDown(bool _atLimit, int16_t _rowShift, int16_t _rowOffset)
{
    const int32_t pitch = m_geometry->GetGrid().GetRowPitch();
    const int32_t offset = m_geometry->GetScrollOffsetY() + m_geometry->GetRowShiftY();
    // The displacement already applied is subtracted. With a pitch of 50, a _rowOffset of 2 and a
    // row shift of -129, this is -150 + 129 - 29 = -50: one row up the screen.
    const int32_t distance = pitch * (-_rowOffset - 1) - offset - kRadius;
    const float start = m_geometry->GridToWorld(Cell(0, 0), true).y;
    m_scrollInfo->Start(int16_t(_rowOffset + _rowShift), 0, start, start + float(distance));
    OnBoardChanged(false);
    m_owner->OnScrollDownStarted(_atLimit);
    m_packAnimationsManager->OnBoardMovesUp();
    StartScrollMotion(0, m_scrollSpeed);
}

void PuzzleBoardManager::ScrollUp(bool _atLimit, int16_t _rowShift, int16_t _rowOffset)
{
    const int32_t pitch = m_geometry->GetGrid().GetRowPitch();
    const int32_t offset = m_geometry->GetScrollOffsetY() + m_geometry->GetRowShiftY();
    // Away from the limit, a pitch of 50, a _rowOffset of 2 and an offset of -129 give -50 - 29 +
    // 129 = 50, one row. At the limit with a _rowShift of -1 they give -50 + 129 = 79: one row
    // plus the radius, which brings the displacement back to pitch * _rowShift.
    const int32_t distance = _atLimit ? pitch * _rowShift - offset : pitch * (1 - _rowOffset) - kRadius - offset;
    const float start = m_geometry->GridToWorld(Cell(0, 0), true).y;
    m_scrollInfo->Start(int16_t(_rowOffset + _rowShift), 1, start, start + float(distance));
    OnBoardChanged(false);
    m_owner->OnScrollUpStarted(_atLimit);
    m_packAnimationsManager->OnBoardMovesDown();
    StartScrollMotion(1, m_scrollSpeed);
}

void PuzzleBoardManager::StartScrollMotion(int32_t _direction, float _speed)
{
    // Physics y grows upwards: direction 0 carries the board up the screen.
    const float speed = 2.0f * 2.0f * _speed;
    m_scrollVelocity = Engine::Vec2(0.0f, _direction == 0 ? speed : -speed);
    SetBoardVelocity(m_scrollVelocity);
    m_scrollMoving = true;
}

void PuzzleBoardManager::SetBoardVelocity(const Engine::Vec2& _velocity)
{
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
        if (entry.value != nullptr && entry.value->IsOnBoard())
            entry.value->SetVelocity(_velocity);
    }
    // Box2D gives static bodies no velocity, so only a movable guard travels with the bubbles.
    if (b2Body* guard = GetCeilingBody(); guard != nullptr && guard->GetType() != b2_staticBody)
        guard->SetLinearVelocity(b2Vec2(_velocity.x, _velocity.y));
}

b2Body* PuzzleBoardManager::GetCeilingBody() const
{
    return m_ceiling != nullptr ? m_ceiling->GetSimulation()->GetGuardBody() : nullptr;
}

// The model is asked first, so a scroll it requests here is already handled in this step. Views
// are synced last, which lets them pick up the cells and positions left by any row shift.
void PuzzleBoardManager::ScrollStep()
{
    m_model->UpdateScroll(false);
    if (!m_scrollInfo->active)
        return;
    // The top is measured again after each shift, so one step may shift several rows. The scroll
    // ends only when the target is reached and the model reports that it shifted nothing.
    while (IsScrollTargetReached()) {
        if (!ShiftRows(m_scrollInfo->rows, m_scrollInfo->direction)) {
            FinishScroll();
            break;
        }
    }
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
        if (entry.value != nullptr && entry.value->IsOnBoard())
            SyncBubbleViewToBody(entry.value, cell, m_lastAngle);
    }
}

float PuzzleBoardManager::GetBoardTop() const
{
    // Zero doubles as "no row 0 body found", in which case the ceiling guard's position stands in
    // for the top. Without a ceiling either, the result is 0.
    float top = 0.0f;
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
        ActorPackBubble* bubble = entry.value;
        if (cell.y != 0 || bubble == nullptr || !bubble->IsOnBoard() || bubble->GetSimulation() == nullptr)
            continue;
        const b2Body* body = bubble->GetSimulation()->GetBody();
        if (body != nullptr)
            top = bubble->GetPhysicsWorld()->BodyPointToScreen(body->GetPosition(), b2Vec2(0.0f, 0.0f), 0.0f).y;
    }
    if (top != 0.0f || m_ceiling == nullptr)
        return top;
    return m_ceiling->GetGuardScreenPosition().y;
}

// Besides testing, this refreshes the geometry's scroll offset, cut to whole pixels. Screen y
// grows downwards, so direction 0 finishes at or below the target value: from 200 to 150, a top of
// 180.6 stores -19 and goes on, while 149.8 ends it.
bool PuzzleBoardManager::IsScrollTargetReached()
{
    const float top = GetBoardTop();
    m_geometry->SetScrollOffsetY(int32_t(top - m_scrollInfo->start));
    switch (m_scrollInfo->direction) {
    case 0: return top <= m_scrollInfo->target;
    case 1: return top >= m_scrollInfo->target;
    default: return false;
    }
}

bool PuzzleBoardManager::ShiftRows(int16_t _rows, int32_t _direction)
{
    bool shifted = false;
    // Row 0 empties cell by cell before the shift is counted: the objective's count
    // would pass through every value on the way, so it is shown once, after.
    m_shiftingRows = true;
    m_model->ShiftBoardRows(_direction == 0 ? 1 : -1, *m_geometry, shifted);
    m_shiftingRows = false;
    m_owner->UpdateEmptyTopCellsDisplay();
    // _rows is the sum stored when the scroll began, not the number of rows moved by this call.
    m_owner->OnRowsScrolled(_rows, _direction == 1);
    m_shotQueue->SetFirstCountedRow(m_model->GetFirstLiveRow());
    return shifted;
}

// Bodies are stopped and the active flag is cleared before the callbacks, so listeners that ask
// IsScrolling already get false.
void PuzzleBoardManager::FinishScroll()
{
    m_scrollVelocity = Engine::Vec2(0.0f, 0.0f);
    SetBoardVelocity(m_scrollVelocity);
    m_scrollMoving = false;
    m_scrollInfo->active = false;
    m_geometry->SetScrollOffsetY(0);
    PlaceCeiling();
    OnBoardChanged(true);
    m_owner->OnScrollFinished();
}

void PuzzleBoardManager::PlaceCeiling()
{
    if (b2Body* guard = GetCeilingBody())
        m_ceiling->PlaceBody(guard, m_geometry->GridToWorld(Cell(0, 0), true).y - float(kRadius));
}

void PuzzleBoardManager::OnRowsShifted(int16_t _rowShift, int16_t _rowOffset, float _remaining)
{
    m_geometry->SetModelRowOffset(_rowShift);
    m_hoveringBlockerManager->SetScrollOffset(_rowShift);
    m_geometry->SetScrollOffsetY(int32_t(_remaining));
    const int32_t pitch = m_geometry->GetGrid().GetRowPitch();
    // A sum of 0 means no displacement. Otherwise a pitch of 50 and a _rowOffset of 2 give -100 -
    // 29 = -129, the resting offset that ScrollDown and ScrollUp subtract.
    m_geometry->SetRowShiftY(_rowShift + _rowOffset == 0 ? 0 : pitch * -_rowOffset - kRadius);
    m_geometry->SetParity(m_model->GetGridParity());
    // The guard's place is computed from the geometry, so this follows the setters above.
    PlaceCeiling();
    OnBoardChanged(false);
}

bool PuzzleBoardManager::IsScrolling()
{
    return m_scrollInfo->active;
}

// The remainder is signed: positive while direction 0 is under way, negative while direction 1 is.
void PuzzleBoardManager::GetScrollRemaining(float& _remaining, float& _target)
{
    _remaining = GetBoardTop() - m_scrollInfo->target;
    _target = m_scrollInfo->target;
}

} // namespace Kelvane::Fizzgrove
