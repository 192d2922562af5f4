/*
 * Keeps a row of markers over the board and scales them by a sine wave that travels along the row.
 * The constructor makes either the whole row, hidden, or none of it, so Show and Update test just
 * the first marker. Update takes the row's height from the board geometry and the top row, and the
 * scales from one shared phase. After StopAfterWave the phase runs on past 360, the markers shrink
 * away in turn, and Update hides the row itself.
 */
#include "source/game/hud/TopLevelIndicatorView.h"

#include "engine/Scenegraph/Node.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kFirstX = 30.0f;
constexpr float kSpacing = 58.0f;
constexpr float kAboveOrigin = 6.0f;
constexpr float kBelowLine = 30.0f;
// Each marker's animation starts 10 frames after the one before it.
constexpr float kStartStepSeconds = 10.0f / 30.0f;
constexpr uint32_t kPhaseDivisor = 5;
constexpr int32_t kWaveStep = 25;
constexpr int32_t kWaveEnd = 630;
constexpr int32_t kWaveGrowing = 540;
constexpr float kSmallest = 0.75f;

bool HasMarkers(int32_t _objectiveType)
{
    return _objectiveType == 0 || _objectiveType == 3;
}

} // namespace

TopLevelIndicatorView::TopLevelIndicatorView(const Engine::Vec2& _viewSize, BoardGeometry* _geometry,
                                             Engine::Node* _parent, int32_t _objectiveType)
    : m_parent(_parent), m_geometry(_geometry), m_objectiveType(_objectiveType),
      m_baseY(_geometry->GetOrigin().y - kAboveOrigin), m_viewSize(_viewSize)
{
    if (!HasMarkers(m_objectiveType))
        return;
    Engine::FlashAnimationData* data = FindTimeline(kMarker, "TopLevelIndicatorView");
    if (data == nullptr)
        return;
    for (int32_t i = 0; i < kMarkerCount; ++i) {
        auto* marker = new Engine::FlashPlayerNode(data, Engine::kFlashLoopForever, this, false);
        marker->SetPosition(Engine::Vec2(kFirstX + kSpacing * float(i), m_baseY + kBelowLine));
        marker->Play(Engine::kFlashLoopForever, 0, kStartStepSeconds * float(i));
        marker->SetVisible(false);
        m_parent->AddChild(marker);
        m_markers[i] = marker;
    }
}

TopLevelIndicatorView::~TopLevelIndicatorView()
{
    for (const auto& marker : m_markers) {
        // A marker that has already left the tree has no parent to be removed from; the shared
        // pointers release the view's own references afterwards.
        if (marker && marker->GetParent() != nullptr)
            marker->RemoveFromParent();
    }
}

void TopLevelIndicatorView::Show(bool _flag)
{
    m_flag = _flag;
    if (m_visible || !m_markers[0])
        return;
    m_visible = true;
    for (const auto& marker : m_markers)
        marker->SetVisible(true);
}

void TopLevelIndicatorView::Hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    for (const auto& marker : m_markers)
        marker->SetVisible(false);
}

void TopLevelIndicatorView::Update(uint32_t _dtMs)
{
    if (!m_markers[0])
        return;
    if (m_visible) {
        const float pitch = float(m_geometry->GetGrid().GetRowPitch());
        const float y = m_baseY +
                        (float(m_geometry->GetScrollOffsetY() + m_geometry->GetRowShiftY()) - float(m_topRow) * pitch) +
                        kBelowLine;
        for (int32_t i = 0; i < kMarkerCount; ++i)
            m_markers[i]->SetPosition(Engine::Vec2(kFirstX + kSpacing * float(i), y));
    }
    // Integer division gives whole degrees: a 16 ms frame adds 3. This stands before the
    // visibility test, so the phase also advances while the row is hidden.
    m_phase += _dtMs / kPhaseDivisor;
    if (m_phase > 360 && !m_stopAfterWave)
        m_phase -= 360;
    if (!m_visible)
        return;
    int32_t last = 0;
    for (int32_t i = 0; i < kMarkerCount; ++i) {
        // Each marker lags its left neighbour by 25 degrees, so the last one is at phase - 250 and
        // reaches 630 when the phase is 880.
        const int32_t d = int32_t(m_phase) - kWaveStep * i;
        last = d;
        if (d >= kWaveEnd) {
            m_markers[i]->SetVisible(false);
            continue;
        }
        float s = (std::sin(float(d) * std::numbers::pi_v<float> / 180.0f) + 1.0f) / 2.0f;
        // The floor keeps the repeating wave between 0.75 and 1. From 540 on it no longer applies:
        // the scale is 0.5 there and falls towards 0 at 630, where the sine is -1.
        if (s < kSmallest && d < kWaveGrowing)
            s = kSmallest;
        m_markers[i]->SetScale(s);
    }
    if (last >= kWaveEnd && m_stopAfterWave) {
        Hide();
        m_stopAfterWave = false;
    }
}

} // namespace Kelvane::Fizzgrove
