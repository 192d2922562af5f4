/*
 * Passes visibility, position, facing and level on to the graphics it owns, and keeps the shown
 * flag and position so that they can be read back.
 */
#include "source/game/actors/pegdragons/PegDragonView.h"

#include "source/game/actors/pegdragons/PegDragonGraphics.h"

namespace Kelvane::Fizzgrove {

PegDragonView::PegDragonView(Engine::Node* _frontLayer, Engine::Node* _entryLayer, int32_t _level)
    : m_frontLayer(_frontLayer)
    , m_graphics(std::make_unique<PegDragonGraphics>(_entryLayer, _level))
{
}

PegDragonView::~PegDragonView() = default;

void PegDragonView::SetVisible(bool _visible)
{
    m_shown = _visible;
    m_graphics->SetVisible(_visible);
}

void PegDragonView::SetPosition(const Engine::Vec2& _position)
{
    m_position = _position;
    m_graphics->SetPosition(_position);
}

void PegDragonView::SetFacing(float _facing)
{
    m_graphics->SetFacing(_facing);
}

void PegDragonView::SetMode(int32_t _level)
{
    m_graphics->SetMode(_level, false);
}

void PegDragonView::SetModeNow(int32_t _level)
{
    SetMode(_level);
}

void PegDragonView::Update(float _dtMs)
{
    m_graphics->Update(_dtMs);
}

// Hidden graphics only take the front layer as their parent and join it when next shown. The entry
// layer is not stored, so the view has no way back to it.
void PegDragonView::MoveToFrontLayer()
{
    m_graphics->SetParent(m_frontLayer);
}

} // namespace Kelvane::Fizzgrove
