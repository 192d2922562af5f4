/*
 * Builds the bar from nodes the layout names, then keeps two numbers on it. The displayed score is
 * pulled toward Score by Update, which hands the result to the score meter in the same frame. The
 * objective value moves only when a caller sets or adds to it, and the text is then rebuilt by
 * RefreshObjective according to the objective mode. The mode also decides which widgets remain, so
 * the methods test a widget before using it and treat a missing one as nothing to draw.
 */
#include "source/game/hud/GameTopHudSection.h"

#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/audio/AudioManager.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/base/Score.h"
#include "source/gui/LayoutMargins.h"
#include "source/game/hud/ScoreMeter.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <cmath>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kScoreScale = 0.7f;
const Engine::Colour kReachedColour(uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255));
const Engine::Colour kObjectiveColour(uint8_t(255), uint8_t(255), uint8_t(0), uint8_t(255));

// A checked cast: a node of another type gives an empty pointer, so a layout that doesn't match is
// handled like one that lacks the widget.
template <typename T>
Engine::SharedPtr<T> As(Engine::Node* _node)
{
    return Engine::SharedPtr<T>(Engine::IsInstanceOf<T>(_node) ? static_cast<T*>(_node) : nullptr);
}

} // namespace

GameTopHudSection::GameTopHudSection(Engine::Node* _node, int32_t _anchor, const Score* _score,
                                     const BirdKinds::FeatherMarkers& _feathers)
    : HudSection(_node, _anchor), m_score(_score)
{
    const Engine::Vec2 margins = LayoutMargins(1040.0f);

    m_background = Engine::SharedPtr<Engine::Node>(Bind("background"));
    Engine::SharedPtr<Image> backgroundImage = As<Image>(m_background.Get());
    if (backgroundImage) {
        backgroundImage->SetTexture(kBackgroundTexture, false);
        const Engine::Rect rect = backgroundImage->GetContentRect();
        // Measured before SetSize stretches the image below; it stays 0 without a background
        // image, and the shift t then comes from the margin alone.
        m_backgroundHeight = rect.maxY - rect.minY;
    }
    // The background reaches past the 640-wide layout into the margins. With margins (20, 30) and
    // a picture 100 high, x runs from -20 to 661 and y from -30 to 100, so the image becomes 686
    // by 135, centred at y 35.
    const float x0 = -std::trunc(margins.x);
    const float y0 = -std::trunc(margins.y);
    const float x1 = x0 + std::trunc(640.0f + 2.0f * margins.x + 1.0f);
    const float y1 = y0 + std::trunc(m_backgroundHeight + margins.y);
    if (backgroundImage) {
        backgroundImage->SetSize(Engine::Vec2(x1 - x0 + 5.0f, y1 - y0 + 5.0f));
        backgroundImage->SetPositionY(y0 + (y1 - y0) / 2.0f);
        backgroundImage->SetScale(Engine::Vec3(1.0f, -1.0f, 1.0f));
    }
    // Half of the height the margin added, negative, so the widgets move with the background's
    // middle: 130 against 100 gives -15.
    const float t = -0.5f * ((y1 - y0) - m_backgroundHeight);

    // The layout's node only marks the spot. Its position is read before it leaves the tree, and
    // the label made here takes its place, moved left by half the side margin.
    if (Engine::Node* placeholder = Bind("score_text")) {
        m_scoreLabel = Engine::SharedPtr<TextLabel>(new TextLabel("scoreView", "0", kScoreFont, TextLabel::kCentre));
        m_scoreLabel->SetPosition(PositionOf(placeholder) + Engine::Vec2(-0.5f * margins.x, t));
        m_scoreLabel->SetScale(kScoreScale);
        m_node->AddChild(m_scoreLabel.Get());
        placeholder->RemoveFromParent();
    }
    if (Engine::Node* placeholder = Bind("progress_bar")) {
        const Engine::Vec2 at = PositionOf(placeholder) + Engine::Vec2(0.0f, t);
        const float position[2] = {at.x, at.y};
        // The meter gets the vertical shift only, so it keeps its horizontal place whatever the
        // side margins are.
        m_scoreMeter = std::make_unique<ScoreMeterController>(m_node, m_score, position, _feathers.on != 0,
                                                              _feathers.off, _feathers.on);
        placeholder->RemoveFromParent();
    }
    m_objectiveText = As<TextLabel>(Bind("objective_text"));
    m_objectiveIcon = As<Image>(Bind("objective_icon"));
    // Moved right by half the side margin, opposite to the score label, so the two spread apart on
    // a wider screen: a margin of 20 puts them 10 further out each.
    for (Engine::Node* moved : {static_cast<Engine::Node*>(m_objectiveText.Get()),
                                static_cast<Engine::Node*>(m_objectiveIcon.Get())}) {
        if (moved != nullptr)
            moved->SetPosition(PositionOf(moved) + Engine::Vec2(0.5f * margins.x, t));
    }
}

// Defined here because the header only forward-declares ScoreMeterController, and the unique_ptr
// needs the full type to delete it.
GameTopHudSection::~GameTopHudSection() = default;

void GameTopHudSection::Update(float _dtMs)
{
    HudSection::Update(_dtMs);
    // Counted before the meter is updated, so the meter shows the same number as the label in this
    // frame.
    CountScore(_dtMs);
    if (m_scoreMeter)
        m_scoreMeter->Update(m_displayedScore);
}

void GameTopHudSection::CountScore(float _dtMs)
{
    const uint32_t real = m_score->GetScore();
    // The displayed score never counts down. The test also guards the unsigned subtraction below,
    // which would wrap if the real score were lower.
    if (real <= m_displayedScore)
        return;
    const float gap = float(real - m_displayedScore);
    // The step shrinks with the gap, so the count slows as it nears the real score. For 16 ms and
    // a gap of 1000 it is 128, then 111 for the remaining 872; a gap of 5 gives 0.64, raised to 1
    // so the count still arrives.
    const uint32_t step = uint32_t(std::max(1.0f, std::max(_dtMs, 1.0f) * gap / 125.0f));
    // The remaining gap is compared, not the sum, so a long frame lands exactly on the real score:
    // 200 ms with a gap of 100 gives a step of 160, and the gap wins.
    m_displayedScore = real - m_displayedScore < step ? real : m_displayedScore + step;
    if (m_scoreLabel)
        m_scoreLabel->SetText(Engine::String::FromInt(int32_t(m_displayedScore)), false);
}

void GameTopHudSection::PlaceStarMarkers()
{
    if (m_scoreMeter)
        m_scoreMeter->ResetThresholds();
}

void GameTopHudSection::SetObjective(uint32_t _iconAsset, int32_t _target, bool _useAnimation)
{
    if (_useAnimation) {
        m_objectiveAnimation = Engine::SharedPtr<Engine::FlashPlayerNode>(
            new FlashPlayerNodeAnimation(kObjectiveAnimation, true, nullptr));
        if (m_objectiveIcon) {
            // The animation takes over the icon's position before the icon goes; from then on the
            // position getters answer with the animation.
            m_objectiveAnimation->SetPosition(PositionOf(m_objectiveIcon.Get()));
            m_objectiveIcon->RemoveFromParent();
            m_objectiveIcon = nullptr;
        }
        m_node->AddChild(m_objectiveAnimation.Get());
    } else if (m_objectiveIcon) {
        m_objectiveIcon->SetTexture(_iconAsset, true);
    }
    m_objectiveTarget = _target;
    // RefreshObjective only ever turns the text green, so the colour has to be put back first or a
    // new target would start out looking reached. The current value is kept: 3 with a new target
    // of 5 reads "3/5".
    if (m_objectiveText)
        m_objectiveText->SetColour(kObjectiveColour);
    RefreshObjective();
}

void GameTopHudSection::SetObjectiveMode(int32_t _mode)
{
    m_objectiveMode = _mode;
    if (_mode == eObjectiveMode_Timed) {
        if (m_objectiveText)
            m_objectiveText->RemoveFromParent();
        if (m_objectiveIcon)
            m_objectiveIcon->RemoveFromParent();
        // Clearing the pointers is what makes the other methods skip the counter from here on. A
        // later change of mode does not bring the widgets back.
        m_objectiveText = nullptr;
        m_objectiveIcon = nullptr;
        return;
    }
    if (_mode != eObjectiveMode_Infinite)
        return;
    // The counter takes the score's place.
    if (m_scoreMeter)
        m_scoreMeter->GetView().Detach();
    if (m_scoreLabel)
        m_scoreLabel->SetVisible(false);
    if (m_objectiveText) {
        m_objectiveText->SetFont(kScoreFont);
        m_objectiveText->SetScale(kScoreScale);
    }
    // Icon and text are set around x 320, the middle of the 640-wide layout. An icon 60 wide goes
    // to 260 and the text to 350; without an icon the text stands at 320.
    const Engine::Rect iconRect = m_objectiveIcon ? m_objectiveIcon->GetContentRect() : Engine::Rect{0.0f, 0.0f, 0.0f, 0.0f};
    const float iconWidth = iconRect.maxX - iconRect.minX;
    if (m_objectiveIcon)
        m_objectiveIcon->SetPositionX(320.0f - iconWidth);
    if (m_objectiveText)
        m_objectiveText->SetPositionX(320.0f + iconWidth / 2.0f);
}

void GameTopHudSection::SetObjectiveValue(int32_t _value, bool _playSound)
{
    if (m_objectiveMode == eObjectiveMode_Timed || !m_objectiveText)
        return;
    // A value above the target is dropped whole, not cut down to it: at 9 of 10, adding 2 leaves
    // 9.
    if (_value > m_objectiveTarget && m_objectiveMode != eObjectiveMode_Infinite)
        return;
    // Compared before the new value is stored, so the sound marks a rise and stays silent for an
    // equal or lower value.
    if (_value > m_objectiveValue && _playSound)
        AudioManager::GetInstance().PlaySound(kObjectiveSound);
    m_objectiveValue = _value;
    RefreshObjective();
}

void GameTopHudSection::AddObjectiveValue(int32_t _delta, bool _playSound)
{
    SetObjectiveValue(m_objectiveValue + _delta, _playSound);
}

void GameTopHudSection::RefreshObjective()
{
    if (!m_objectiveText)
        return;
    if (m_objectiveMode == eObjectiveMode_Infinite) {
        m_objectiveText->SetText(Engine::String::FromInt(m_objectiveValue), false);
        return;
    }
    if (m_objectiveValue >= m_objectiveTarget)
        m_objectiveText->SetColour(kReachedColour);
    const std::string text = std::to_string(m_objectiveValue) + "/" + std::to_string(m_objectiveTarget);
    m_objectiveText->SetText(text.c_str(), false);
}

Engine::Vec2 GameTopHudSection::GetScoreLabelWorldPosition() const
{
    return m_scoreLabel ? WorldPositionOf(m_scoreLabel.Get()) : Engine::Vec2(0.0f, 0.0f);
}

Engine::Vec2 GameTopHudSection::GetObjectiveIconPosition() const
{
    // The icon answers first, then the animation that replaced it. With neither, as after the
    // timed mode removed the icon, the result is the origin.
    if (m_objectiveIcon)
        return PositionOf(m_objectiveIcon.Get());
    if (m_objectiveAnimation)
        return PositionOf(m_objectiveAnimation.Get());
    return Engine::Vec2(0.0f, 0.0f);
}

Engine::Vec2 GameTopHudSection::GetObjectiveIconWorldPosition() const
{
    if (m_objectiveIcon)
        return WorldPositionOf(m_objectiveIcon.Get());
    if (m_objectiveAnimation)
        return WorldPositionOf(m_objectiveAnimation.Get());
    return Engine::Vec2(0.0f, 0.0f);
}

} // namespace Kelvane::Fizzgrove
