/*
 * Runs one quest panel as a timed state machine. A setter picks the state and zeroes the clock;
 * Update adds the frame time, poses the panel and calls Finish once the state's time is up. No
 * state leads to another by itself: the owner chains them from the changed callback. Without a
 * dialog the clock still runs and the drawing is skipped.
 */
#include "source/maphud/SummaryQuestProgress.h"

#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The layout names of the panel's parts; each is optional.
constexpr const char* kTitleLabel = "text_title";
constexpr const char* kTextLabel = "text_description";
constexpr const char* kCountLabel = "text_count";
constexpr const char* kIcon = "icon";
constexpr const char* kBar = "progress_bar";
constexpr const char* kCompletedMark = "completed";
constexpr uint32_t kCompleteMs = 400;

// Moves overshoot a little and settle.
float BackOut(float _t)
{
    // With u = t - 1 the curve starts at 0 and ends at 1, passing above 1 on the way: t = 0.5
    // gives 0.25 * 0.35079 + 1, about 1.088.
    constexpr float s = 1.70158f;
    const float u = _t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

// Inserts commas from the right, so earlier ones do not shift the next place: 1234567 becomes
// 1234,567 and then 1,234,567. The value is widened before it is negated, because the lowest
// int32_t has no positive counterpart.
std::string Grouped(int32_t _value)
{
    std::string digits = std::to_string(_value < 0 ? -int64_t(_value) : int64_t(_value));
    for (int64_t at = int64_t(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return _value < 0 ? "-" + digits : digits;
}

} // namespace

SummaryQuestProgress::SummaryQuestProgress(Dialog* _dialog, int32_t _current, int32_t _target, uint32_t _imageId,
                                                 const Engine::String& _title, const Engine::String& _text,
                                                 bool _showCount)
    : m_root(_dialog), m_current(_current), m_target(_target), m_showCount(_showCount)
{
    if (_dialog == nullptr)
        return;
    if (_dialog->FindWidget(kTitleLabel) != nullptr)
        _dialog->SetLabelText(kTitleLabel, _title);
    if (_dialog->FindWidget(kTextLabel) != nullptr)
        _dialog->SetLabelText(kTextLabel, _text);
    if (auto* icon = dynamic_cast<Image*>(_dialog->FindWidget(kIcon)); icon != nullptr && _imageId != 0)
        icon->SetTexture(_imageId, false);
    if (Widget* mark = _dialog->FindWidget(kCompletedMark))
        mark->SetVisible(false);
    // The layout's own x scale stands for a full bar. It must be read before ShowFill below
    // shrinks the bar.
    if (Widget* bar = _dialog->FindWidget(kBar); bar != nullptr && bar->GetTransform() != nullptr)
        m_barScale = bar->GetTransform()->GetScale().x;
    ShowFill(0.0f);
}

SummaryQuestProgress::~SummaryQuestProgress()
{
    if (m_root.Get() != nullptr)
        m_root->RemoveFromParent();
}

Engine::String SummaryQuestProgress::CountText(int32_t _current, int32_t _target)
{
    return Engine::String((Grouped(_current) + " / " + Grouped(_target)).c_str());
}

float SummaryQuestProgress::GetFillFraction() const
{
    // A target of zero or less counts as filled, which also keeps the division below from a zero
    // divisor.
    if (m_target <= 0)
        return 1.0f;
    return std::clamp(float(m_current) / float(m_target), 0.0f, 1.0f);
}

bool SummaryQuestProgress::SetState(int32_t _state)
{
    // Completion is the one state that can be refused; the test comes before any change, so a
    // refused panel keeps its state and clock.
    if (_state == eState_Complete
        && (!IsComplete() || m_root.Get() == nullptr || m_root->FindWidget(kCompletedMark) == nullptr))
        return false;
    m_state = _state;
    m_elapsed = 0;
    return true;
}

void SummaryQuestProgress::SetWait(uint32_t _ms)
{
    m_state = eState_Wait;
    m_elapsed = 0;
    m_wait = _ms;
}

void SummaryQuestProgress::SetMove(int32_t _state, const Engine::Vec2& _from, const Engine::Vec2& _to)
{
    m_state = _state;
    m_elapsed = 0;
    m_from = _from;
    m_to = _to;
    if (m_root.Get() != nullptr)
        m_root->SetPosition(_from);
}

void SummaryQuestProgress::ShowFill(float _fraction)
{
    if (m_root.Get() == nullptr)
        return;
    // The floor of 0.001 keeps the bar's scale from becoming zero.
    if (Widget* bar = m_root->FindWidget(kBar))
        bar->SetScaleX(m_barScale * std::max(_fraction, 0.001f));
    if (m_showCount && m_root->FindWidget(kCountLabel) != nullptr) {
        // _fraction is measured against the target, so it is divided by the final fill to scale
        // the count. With 30 of 120 the final fill is 0.25; at 0.125 the label reads "15 / 120".
        // At the end m_current itself is written, free of float rounding.
        const auto shown = int32_t(float(std::max(m_current, 0)) * std::min(_fraction / std::max(GetFillFraction(), 1e-6f), 1.0f));
        m_root->SetLabelText(kCountLabel, CountText(_fraction >= GetFillFraction() ? m_current : shown, m_target));
    }
}

void SummaryQuestProgress::Update(uint32_t _dt)
{
    if (m_state == eState_Idle)
        return;
    m_elapsed += _dt;
    switch (m_state) {
    case eState_MoveIn:
    case eState_MoveOut: {
        // Capping t at 1 makes a long last frame land on m_to instead of running past it.
        const float t = std::min(float(m_elapsed) / float(kMoveMs), 1.0f);
        const float eased = BackOut(t);
        if (m_root.Get() != nullptr)
            m_root->SetPosition(Engine::Vec2(m_from.x + (m_to.x - m_from.x) * eased, m_from.y + (m_to.y - m_from.y) * eased));
        if (m_elapsed >= kMoveMs)
            Finish();
        break;
    }
    case eState_Fill: {
        const float t = std::min(float(m_elapsed) / float(kFillMs), 1.0f);
        ShowFill(GetFillFraction() * t);
        if (m_elapsed >= kFillMs)
            Finish();
        break;
    }
    case eState_Complete:
        if (Widget* mark = m_root.Get() != nullptr ? m_root->FindWidget(kCompletedMark) : nullptr)
            mark->SetVisible(true);
        if (m_elapsed >= kCompleteMs)
            Finish();
        break;
    case eState_Wait:
        if (m_elapsed >= m_wait)
            Finish();
        break;
    default: break;
    }
}

void SummaryQuestProgress::Finish()
{
    // The state is left before the callback runs, because the callback may set the next one, which
    // a later reset would wipe out.
    const int32_t finished = m_state;
    m_state = eState_Idle;
    m_elapsed = 0;
    if (m_changed)
        m_changed(this, finished);
}

} // namespace Kelvane::Fizzgrove
