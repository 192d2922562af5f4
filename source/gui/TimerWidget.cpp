/*
 * Turns the seconds between the chosen clock and an end time into text on labels found by name
 * under a node. Bind finds the labels and shows the first values, after which Update refreshes
 * them until the end time has passed. The labels and the root are plain pointers into the node
 * tree, so that tree must outlive their use here. A label that is not found is skipped.
 */
#include "source/gui/TimerWidget.h"

#include "engine/Core/Time.h"
#include "engine/Scenegraph/Node.h"
#include "source/gui/TextLabel.h"

#include <cstdio>
#include <initializer_list>

namespace Kelvane::Fizzgrove {

uint32_t (*TimerWidget::s_serverTime)() = nullptr;

namespace {

TextLabel* FindLabel(Engine::Node* _root, const char* _name)
{
    Engine::Node* node = _root->FindDescendant(_name);
    return Engine::IsInstanceOf<TextLabel>(node) ? static_cast<TextLabel*>(node) : nullptr;
}

void ShowTwoDigits(TextLabel* _label, uint32_t _value)
{
    if (!_label)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%02u", _value);
    // The layout's font: its digits and colons are spaced for it.
    _label->SetText(text, false);
}

} // namespace

template <typename F> void TimerWidget::ForEachLabel(F _apply)
{
    for (TextLabel* label : {m_days, m_hours, m_minutes, m_colon1, m_colon2}) {
        if (label)
            _apply(label);
    }
}

uint32_t TimerWidget::Now() const
{
    // The end time has to come from this same clock, since SetTime compares the two directly.
    if (m_timeSource == kServerTime)
        return s_serverTime ? s_serverTime() : uint32_t(Engine::Time::Now());
    if (m_timeSource == kDeviceTime)
        return uint32_t(Engine::Time::Now());
    return uint32_t(Engine::Time::LocalNow(true));
}

void TimerWidget::Bind(Engine::Node* _node, uint32_t _endTime, const Engine::String& _childName)
{
    Engine::Node* child = _node->FindDescendant(_childName);
    m_root = child ? child : _node;
    m_days = FindLabel(m_root, "text_days_number");
    m_hours = FindLabel(m_root, "text_hours_number");
    m_minutes = FindLabel(m_root, "text_mins_number");
    m_colon1 = FindLabel(m_root, "text_colon1");
    m_colon2 = FindLabel(m_root, "text_colon2");
    // Zero keeps an end time set earlier through SetTimeRemaining.
    if (_endTime != 0)
        m_endTime = _endTime;
    SetTime();
    m_state = 0;
}

void TimerWidget::SetTimeRemaining(uint32_t _endTime)
{
    m_endTime = _endTime;
    SetTime();
}

void TimerWidget::SetColour(const Engine::Colour& _colour)
{
    ForEachLabel([&](TextLabel* _label) { _label->SetColour(_colour); });
}

void TimerWidget::SetShadowOffset(const Engine::Vec2& _offset)
{
    ForEachLabel([&](TextLabel* _label) { _label->SetShadowOffset(_offset); });
}

void TimerWidget::Update(uint32_t /*_frameTime*/)
{
    if (m_state == 0)
        SetTime();
}

void TimerWidget::SetVisible(bool _visible)
{
    if (m_root)
        m_root->SetVisible(_visible);
}

void TimerWidget::SetTime()
{
    const uint32_t now = Now();
    // This test also keeps the unsigned subtraction from wrapping.
    if (m_endTime < now)
        return;
    const uint32_t left = m_endTime - now;
    // With 93784 seconds left the labels read 01, 02, 03 for days, hours and minutes. With 7384
    // left, days is 0 and they read 02, 03, 04 for hours, minutes and seconds. Both counts are
    // even, so the colons are hidden.
    const uint32_t days = left / 86400;
    const uint32_t hours = left / 3600 % 24;
    const uint32_t minutes = left / 60 % 60;
    const uint32_t seconds = left % 60;
    const bool colons = left % 2 == 1;
    if (m_colon1)
        m_colon1->SetVisible(colons);
    if (m_colon2)
        m_colon2->SetVisible(colons);
    ShowTwoDigits(m_days, days > 0 ? days : hours);
    ShowTwoDigits(m_hours, days > 0 ? hours : minutes);
    ShowTwoDigits(m_minutes, days > 0 ? minutes : seconds);
}

} // namespace Kelvane::Fizzgrove
