/*
 * Turns the running score into a bar that fills and markers that light. The controller hands each
 * score to the model, which converts it to a percentage of the top threshold, and the view is
 * redrawn when that percentage changes. Passing a marker and lighting it are separate steps:
 * SetPercent flags it as reached and emits the marker signal, while the lit picture appears
 * through ShowNextReachedStar or ShowReachedFeather. ResetThresholds should run before the first
 * Update, since until then the star markers are hidden and unplaced and their thresholds stand at
 * 100.
 */
#include "source/game/hud/ScoreMeter.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/audio/AudioManager.h"
#include "source/common/ArtScale.h"
#include "source/game/base/Score.h"
#include "source/gui/HudSection.h"

#include <algorithm>
#include <cstdio>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kFirstStarSound = 214;
constexpr int32_t kSecondStarSound = 215;
constexpr int32_t kThirdStarSound = 216;

Engine::SharedPtr<Engine::TextureDrawer> MakeDrawer(uint32_t _id, Engine::Node* _parent, bool _visible)
{
    Engine::SharedPtr<Engine::TextureDrawer> drawer(Engine::TextureDrawer::Create(_id, kArtScale, 0, -1, false));
    drawer->SetVisible(_visible);
    _parent->AddChild(drawer.Get());
    return drawer;
}

} // namespace

float ScoreMeterModel::ToPercent(uint32_t _points) const
{
    // The feather counts towards the top even on a meter that shows none. With gold 20000 and
    // feather 25000, 10000 points give 40.
    const uint32_t top = std::max(m_score->GetGold(), m_score->GetFeather());
    // With no thresholds set, any score reads as a full bar, which also avoids dividing by zero.
    if (top == 0)
        return 100.0f;
    return std::clamp(float(_points) / float(top) * 100.0f, 0.0f, 100.0f);
}

bool ScoreMeterModel::Update(uint32_t _score)
{
    const float percent = ToPercent(_score);
    // Once the score passes the top, the clamp holds the result at 100, so further points stop
    // here and the view is left alone. The thresholds are read afresh on each call, so a changed
    // threshold gets through even when the score has not moved.
    if (percent == m_percent)
        return false;
    m_percent = percent;
    return true;
}

ScoreMeterView::ScoreMeterView(Engine::Node* _parent, const Engine::Vec2& _position, bool _showsFeather,
                               uint32_t _featherOff, uint32_t _featherOn)
    : m_parent(_parent), m_container(new Engine::Node()), m_showsFeather(_showsFeather)
{
    m_container->SetPosition(_position);
    m_parent->AddChild(m_container.Get());
    m_background = MakeDrawer(kBackground, m_container.Get(), true);
    m_fill = MakeDrawer(kFill, m_container.Get(), true);
    m_frame = MakeDrawer(kFrame, m_container.Get(), true);
    for (int32_t i = 0; i < 3; ++i) {
        m_starOff[i] = MakeDrawer(kStarOff, m_container.Get(), false);
        m_starOn[i] = MakeDrawer(kStarOn, m_container.Get(), false);
    }
    if (m_showsFeather) {
        // A meter told to show feathers without naming their pictures is the caller's fault.
        KELVANE_ASSERT(_featherOff != 0 && _featherOn != 0, "game/hud/ScoreMeter");
        m_featherOff = MakeDrawer(_featherOff, m_container.Get(), false);
        m_featherOn = MakeDrawer(_featherOn, m_container.Get(), false);
        // Content without the pair: the level plays on with a meter that shows no feather.
        if (m_featherOff->GetRegion() == nullptr || m_featherOn->GetRegion() == nullptr) {
            char text[160];
            std::snprintf(text, sizeof(text),
                          "ScoreMeter: the feather markers 0x%08X and 0x%08X are not both loaded; no feather shows",
                          _featherOff, _featherOn);
            Engine::LogError(text);
            // Clearing both pointers and the flag together matters: the other methods test
            // m_showsFeather and then use the feather drawers without a null check.
            m_featherOff->RemoveFromParent();
            m_featherOn->RemoveFromParent();
            m_featherOff = nullptr;
            m_featherOn = nullptr;
            m_showsFeather = false;
        }
    }
    // The full sizes are taken before SetPercent first narrows the fill's rectangle; measured
    // later, they would shrink with the bar.
    const Engine::Rect bar = m_background->GetRect();
    const Engine::Rect fill = m_fill->GetRect();
    m_barWidth = bar.maxX - bar.minX;
    m_fillWidth = fill.maxX - fill.minX;
    m_fillHeight = fill.maxY - fill.minY;
    // Without a loaded picture the texel width stays 0, which tells SetPercent to leave the
    // texture coordinates alone.
    if (m_fill->GetRegion() != nullptr) {
        m_fillTexelLeft = m_fill->m_texelLeft;
        m_fillTexelWidth = uint16_t(m_fill->m_texelRight - m_fill->m_texelLeft);
    }
    m_markerSignal.Connect({this, &ScoreMeterView::OnMarkerReached});
    // Empties the bar. No marker can be reached here, because the thresholds still have their
    // default of 100.
    SetPercent(0.0f);
}

ScoreMeterView::~ScoreMeterView()
{
    Detach();
}

void ScoreMeterView::Detach()
{
    m_container->RemoveFromParent();
}

// The bar is centred on the container's origin, so 0 percent lies half a width to the left. On a
// bar 200 wide, 75 percent lands at -100 + 150 = 50.
void ScoreMeterView::PlaceMarker(Engine::TextureDrawer* _off, Engine::TextureDrawer* _on, float _percent)
{
    const float left = -m_barWidth / 2.0f;
    const Engine::Vec2 at(left + m_barWidth / 100.0f * _percent, 0.0f);
    _off->SetPosition(at);
    _on->SetPosition(at);
}

// Moves the markers but leaves the reached and shown flags as they are, so new thresholds neither
// unlight a marker nor emit its signal again. Whether a moved marker has been passed is tested at
// the next SetPercent.
void ScoreMeterView::SetThresholds(float _bronze, float _silver, float _gold, float _feather)
{
    const float percents[3] = {_bronze, _silver, _gold};
    for (int32_t i = 0; i < 3; ++i) {
        m_starPercent[i] = percents[i];
        PlaceMarker(m_starOff[i].Get(), m_starOn[i].Get(), percents[i]);
        m_starOff[i]->SetVisible(true);
    }
    if (m_showsFeather) {
        m_featherPercent = _feather;
        PlaceMarker(m_featherOff.Get(), m_featherOn.Get(), _feather);
    }
}

void ScoreMeterView::SetPercent(float _percent)
{
    // The fill keeps its left edge and shows the left part of its picture.
    const float shown = _percent / 100.0f;
    const float width = m_fillWidth * shown;
    const float left = -m_fillWidth / 2.0f;
    m_fill->SetRect(Engine::Rect{left, -m_fillHeight / 2.0f, left + width, m_fillHeight / 2.0f});
    if (m_fillTexelWidth != 0) {
        // The right texel edge is cut by the same share as the rectangle, so the picture is
        // clipped and not squeezed. With left 10 and width 80, 25 percent puts the right edge at
        // 30.
        m_fill->m_texelRight = uint16_t(m_fillTexelLeft + uint16_t(float(m_fillTexelWidth) * shown));
        m_fill->UpdateUVs(true);
    }
    m_fill->SetVisible(width > 0.0f);

    for (int32_t i = 0; i < 3; ++i) {
        if (m_starReached[i] || _percent < m_starPercent[i])
            continue;
        // The flag is set before the signal goes out, because OnMarkerReached picks its sound from
        // the flags. A jump past two stars emits twice, and the second emission already sees both.
        m_starReached[i] = true;
        m_markerSignal.Emit(HudSection::WorldPositionOf(m_starOn[i].Get()), true);
    }
    if (m_showsFeather && !m_featherReached && _percent >= m_featherPercent) {
        m_featherReached = true;
        m_markerSignal.Emit(HudSection::WorldPositionOf(m_featherOn.Get()), false);
    }
}

// The arguments are ignored, so a feather reached after the third star repeats the third star's
// sound, and a feather reached before any star gets the first star's.
void ScoreMeterView::OnMarkerReached(Engine::Vec2 /*_position*/, bool /*_star*/)
{
    // The sound of the best marker reached so far, tested after each one.
    int32_t sound = -1;
    if (m_starReached[2])
        sound = kThirdStarSound;
    else if (m_starReached[1])
        sound = kSecondStarSound;
    else if (m_starReached[0] || m_featherReached)
        sound = kFirstStarSound;
    if (sound >= 0)
        AudioManager::GetInstance().PlaySound(sound);
}

// Lights at most one marker per call, so a score that passed several needs one call for each. The
// feather gets its turn when no reached star is still waiting.
void ScoreMeterView::ShowNextReachedStar()
{
    for (int32_t i = 0; i < 3; ++i) {
        if (m_starReached[i] && !m_starShown[i]) {
            m_starShown[i] = true;
            m_starOn[i]->SetVisible(true);
            return;
        }
    }
    ShowReachedFeather();
}

void ScoreMeterView::ShowReachedFeather()
{
    if (!m_showsFeather || !m_featherReached || m_featherShown)
        return;
    m_featherShown = true;
    m_featherOn->SetVisible(true);
}

ScoreMeterController::ScoreMeterController(Engine::Node* _parent, const Score* _score, const float _position[2],
                                           bool _showsFeather, uint32_t _featherOff, uint32_t _featherOn)
    : m_score(_score)
    , m_model(std::make_unique<ScoreMeterModel>(_score))
    , m_view(std::make_unique<ScoreMeterView>(_parent, Engine::Vec2(_position[0], _position[1]), _showsFeather,
                                              _featherOff, _featherOn))
{
}

void ScoreMeterController::Update(uint32_t _score)
{
    if (m_model->Update(_score))
        m_view->SetPercent(m_model->GetPercent());
}

void ScoreMeterController::ResetThresholds()
{
    m_view->SetThresholds(m_model->ToPercent(m_score->GetBronze()), m_model->ToPercent(m_score->GetSilver()),
                          m_model->ToPercent(m_score->GetGold()), m_model->ToPercent(m_score->GetFeather()));
}

} // namespace Kelvane::Fizzgrove
