#include "source/game/hud/TimerView.h"

#include "engine/Scenegraph/Node.h"
#include "source/gui/TextLabel.h"
#include "source/game/hud/ShotsCounter.h"

#include <algorithm>
#include <cstdio>

namespace Kelvane::Fizzgrove {

namespace {

const Engine::Vec2 kPosition(250.0f, 885.0f);
const Engine::Colour kWarning(uint8_t(255), uint8_t(51), uint8_t(68), uint8_t(255));

} // namespace

TimerView::TimerView(Engine::Node* _layer, int32_t _fullSeconds)
    : m_label(new TextLabel("time_left", "0:00", ShotsCounter::kFont, TextLabel::kCentre)),
      m_full(std::max(_fullSeconds, 0))
{
    m_label->SetPosition(kPosition);
    _layer->AddChild(m_label.Get());
    Show(0);
}

TimerView::~TimerView()
{
    if (m_label->GetParent() != nullptr)
        m_label->RemoveFromParent();
}

void TimerView::Show(int32_t _seconds)
{
    _seconds = std::max(_seconds, 0);
    if (_seconds == m_shown)
        return;
    m_shown = _seconds;
    char text[16];
    std::snprintf(text, sizeof(text), "%d:%02d", _seconds / 60, _seconds % 60);
    m_label->SetText(text, false);
    m_label->SetColour(_seconds <= kWarningSeconds && !m_filling ? kWarning : Engine::Colour::White());
}

void TimerView::SetSeconds(int32_t _seconds)
{
    m_filling = false;
    Show(_seconds);
}

void TimerView::Update(uint32_t _dtMs)
{
    if (!m_filling)
        return;
    m_fillElapsed = std::min(kFillMs, m_fillElapsed + _dtMs);
    Show(int32_t(int64_t(m_full) * m_fillElapsed / kFillMs));
    if (m_fillElapsed == kFillMs)
        m_filling = false;
}

void TimerView::Reset()
{
    m_filling = false;
    m_fillElapsed = kFillMs;
    Show(m_full);
}

} // namespace Kelvane::Fizzgrove
