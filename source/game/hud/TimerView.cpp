/*
 * Draws a clock whose eight slices and number follow the share of time left. SetTime stores the
 * seconds, writes the number and passes the fraction to ApplySlices, which recolours the slices
 * and tells each whether it is wanted; Update then runs the count-up, the wave, the slices'
 * growing and shrinking and the number's swell. After construction SetTime is ignored until the
 * first Update or StopCountUp. While the count-up runs, Update sets the seconds itself, so a time
 * given from outside lasts only until the next update.
 */
#include "source/game/hud/TimerView.h"

#include "engine/Core/Quaternion.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/FontIds.h"
#include "engine/Scenegraph/Node.h"
#include "source/common/ArtScale.h"
#include "source/gui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kelvane::Fizzgrove {

namespace {

const Engine::Vec2 kPosition(500.0f, 810.0f);
const Engine::Vec2 kCentre(7.0f, 5.0f);
constexpr float kRadius = 14.0f;
constexpr float kWaveReach = 5.0f;
constexpr float kNumberScale = 0.8f;
// The seconds' font, by size index: the clock's middle holds two digits of it.
constexpr int32_t kNumberFontSize = 1;
constexpr float kSwell = 0.8f;
constexpr uint32_t kPulseMs = 1000;
constexpr float kPi = std::numbers::pi_v<float>;

const Engine::Colour kFull(uint8_t(62), uint8_t(205), uint8_t(255), uint8_t(255));
const Engine::Colour kHalf(uint8_t(247), uint8_t(148), uint8_t(30), uint8_t(255));
const Engine::Colour kLow(uint8_t(237), uint8_t(28), uint8_t(36), uint8_t(255));
const Engine::Colour kDud(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));
const Engine::Colour kBlack(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));

// Slices 1-2, 3-4 and 5-6 sit a pixel off the circle so the face looks round.
constexpr float kOffsets[TimerView::kSliceCount][2] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 0}};

uint8_t Mix(uint8_t _from, uint8_t _to, float _weight)
{
    // Expects a weight from 0 to 1 and drops the fraction: halfway from 62 to 247 is 154.5, stored
    // as 154.
    return uint8_t(int32_t(float(_from) + _weight * float(int32_t(_to) - int32_t(_from))));
}

Engine::Colour Mix(const Engine::Colour& _from, const Engine::Colour& _to, float _weight)
{
    return Engine::Colour(Mix(_from.r, _to.r, _weight), Mix(_from.g, _to.g, _weight), Mix(_from.b, _to.b, _weight),
                          uint8_t(255));
}

} // namespace

TimerView::FaceSlice::FaceSlice(Engine::Node* _container, float _angle, float _offsetX, float _offsetY)
    : m_sprite(Engine::TextureDrawer::Create(kSliceTexture, kArtScale, 0, -1, false)), m_angle(_angle),
      m_offsetX(_offsetX), m_offsetY(_offsetY)
{
    m_sprite->SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, 1.0f), _angle + kPi / 2.0f));
    m_sprite->SetScale(kShownScale);
    SetRadius(kRadius);
    _container->AddChild(m_sprite.Get());
}

TimerView::FaceSlice::~FaceSlice()
{
    if (m_sprite->GetParent() != nullptr)
        m_sprite->RemoveFromParent();
}

void TimerView::FaceSlice::SetRadius(float _radius)
{
    m_sprite->SetPosition(Engine::Vec2(kCentre.x + _radius * std::cos(m_angle) + m_offsetX,
                                       kCentre.y + _radius * std::sin(m_angle) + m_offsetY));
}

void TimerView::FaceSlice::SetColour(const Engine::Colour& _colour)
{
    m_sprite->SetColour(_colour);
}

void TimerView::FaceSlice::Want(bool _wanted)
{
    // A slice turned back midway keeps its size: 100 ms into growing becomes 150 ms into
    // shrinking, and both are 0.4 of the shown scale.
    if (_wanted && (m_state == eState_Hidden || m_state == eState_Shrinking)) {
        m_stateMs = m_state == eState_Shrinking ? kStateMs - m_stateMs : 0;
        m_state = eState_Growing;
    } else if (!_wanted && m_state == eState_Growing) {
        m_stateMs = kStateMs - m_stateMs;
        m_state = eState_Shrinking;
    } else if (!_wanted && m_state == eState_Shown) {
        m_stateMs = 0;
        m_state = eState_Shrinking;
    }
}

void TimerView::FaceSlice::Update(uint32_t _dtMs)
{
    if (m_state == eState_Hidden || m_state == eState_Shown) {
        m_sprite->SetVisible(m_state == eState_Shown);
        if (m_state == eState_Shown)
            m_sprite->SetScale(kShownScale);
        return;
    }
    m_sprite->SetVisible(true);
    // Stops at 250 ms, so the scale can't overshoot and a long frame simply ends the change.
    m_stateMs = std::min(kStateMs, m_stateMs + int32_t(_dtMs));
    const float done = float(m_stateMs) / float(kStateMs);
    m_sprite->SetScale(kShownScale * (m_state == eState_Growing ? done : 1.0f - done));
    if (m_stateMs == kStateMs)
        m_state = m_state == eState_Growing ? eState_Shown : eState_Hidden;
}

TimerView::TimerView(Engine::Node* _parent, int32_t _totalSeconds)
    : m_container(new Engine::Node()),
      m_face(Engine::TextureDrawer::Create(kFaceTexture, kArtScale, 0, -1, false)),
      m_label(new TextLabel("timeRemaining", "0", Engine::GetENFontAssetId(kNumberFontSize), TextLabel::kCentre)),
      m_total(std::max(_totalSeconds, 0))
{
    m_container->SetPosition(kPosition);
    _parent->AddChildFirst(m_container.Get());
    m_container->AddChild(m_face.Get());
    for (int32_t i = 0; i < kSliceCount; ++i) {
        // Slice 0 sits at -67.5 degrees and each next one 45 degrees on, up to 247.5.
        m_slices[size_t(i)] = std::make_unique<FaceSlice>(m_container.Get(), -3.0f * kPi / 8.0f + float(i) * kPi / 4.0f,
                                                          kOffsets[i][0], kOffsets[i][1]);
        m_slices[size_t(i)]->SetColour(kFull);
    }
    m_label->SetShadowOffset(Engine::Vec2(3.0f, 3.0f));
    m_label->SetShadowColour(kBlack);
    m_label->SetPosition(kCentre);
    m_label->SetScale(kNumberScale);
    m_container->AddChild(m_label.Get());
    // Must come before the hold is set, as SetTime would then do nothing. It writes 0 and sends
    // every slice, which starts out shown, into shrinking.
    SetTime(0);
    m_holdNumber = true;
}

TimerView::~TimerView()
{
    for (auto& slice : m_slices)
        slice.reset();
    if (m_container->GetParent() != nullptr)
        m_container->RemoveFromParent();
}

Engine::Colour TimerView::FaceColour(float _fraction)
{
    // The ranges meet without a jump: 0.75 mixes kFull and kHalf evenly, 0.5 gives kHalf, and 0.25
    // gives kLow.
    if (_fraction > 0.5f)
        return Mix(kFull, kHalf, 1.0f - (_fraction - 0.5f) * 2.0f);
    if (_fraction > 0.25f)
        return Mix(kHalf, kLow, 1.0f - (_fraction - 0.25f) * 4.0f);
    return kLow;
}

void TimerView::ApplySlices(float _fraction)
{
    const Engine::Colour colour = FaceColour(_fraction);
    for (int32_t i = 0; i < kSliceCount; ++i) {
        FaceSlice& slice = *m_slices[size_t(i)];
        slice.SetColour(colour);
        // Slice i goes once the fraction is down to (7 - i) / 8, so slice 0 is first and slice 7
        // lasts until 0. With 30 of 60 seconds left, slices 4 to 7 are wanted.
        slice.Want(_fraction > 0.875f - 0.125f * float(i));
    }
}

void TimerView::SetTime(int32_t _seconds)
{
    if (_seconds == m_shown || m_holdNumber)
        return;
    m_shown = _seconds;
    m_label->SetText(Engine::String::FromInt(_seconds), false);
    if (_seconds > kWarningSeconds) {
        m_label->SetColour(Engine::Colour::White());
    } else {
        m_label->SetColour(kDud);
        // Each change in this range restarts the swell. One raised during the count-up waits and
        // plays when that is over.
        m_pulsing = true;
        m_pulseMs = 0;
    }
    ApplySlices(m_total > 0 ? float(_seconds) / float(m_total) : 0.0f);
}

float TimerView::GetWavePeriod() const
{
    const float left = m_total > 0 ? float(m_shown) / float(m_total) : 0.0f;
    return std::max(0.25f, left) * 1000.0f;
}

void TimerView::Update(uint32_t _dtMs)
{
    m_holdNumber = false;
    if (m_countingUp) {
        m_countUpMs += _dtMs;
        // Widened to 64 bits so the product doesn't wrap. A total of 60 after 2500 ms gives 30.
        const int32_t seconds = int32_t(int64_t(m_total) * m_countUpMs / kCountUpMs);
        if (seconds >= m_total)
            StopCountUp();
        else
            SetTime(seconds);
    }

    const float period = GetWavePeriod();
    m_waveMs += _dtMs;
    for (int32_t i = 0; i < kSliceCount; ++i) {
        // Each slice starts a tenth of a period after the one before, and the clamp holds it at
        // rest outside its turn. With a period of 500 ms slice 7 moves from 350 to 850 ms.
        const float phase = std::clamp((float(m_waveMs) - float(i) * period / 10.0f) / period, 0.0f, 1.0f);
        // Phases 0 and 1 give radius 14, phase 0.5 gives 19.
        m_slices[size_t(i)]->SetRadius(kRadius + kWaveReach * (std::sin(phase * 2.0f * kPi - kPi / 2.0f) + 1.0f) / 2.0f);
    }
    // The last slice is done at 1.7 periods, so the face rests for about 1.3 before the next wave.
    if (float(m_waveMs) > 3.0f * period)
        m_waveMs = 0;
    for (auto& slice : m_slices)
        slice->Update(_dtMs);

    if (!m_pulsing || m_countingUp) {
        m_label->SetScale(kNumberScale);
        return;
    }
    m_pulseMs += _dtMs;
    const float t = float(m_pulseMs) / 1000.0f;
    // Swells from 0.8 up to 1.6 at 500 ms and is back at 0.8 by 1000.
    m_label->SetScale(kNumberScale + kSwell * (std::sin(t * 2.0f * kPi - kPi / 2.0f) + 1.0f) / 2.0f);
    if (m_pulseMs > kPulseMs) {
        m_pulsing = false;
        m_label->SetScale(kNumberScale);
    }
}

void TimerView::StopCountUp()
{
    m_countUpMs = 0;
    m_countingUp = false;
    // Without this, SetTime would ignore the total when the count-up is stopped before the first
    // update.
    m_holdNumber = false;
    SetTime(m_total);
}

} // namespace Kelvane::Fizzgrove
