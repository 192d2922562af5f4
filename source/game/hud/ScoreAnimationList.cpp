/*
 * Owns the score pop-ups of one layer, from creation until they finish or the list is cleared.
 * Every way of adding one goes through Add, which works out the position, colour and icon; the two
 * styled kinds then overwrite durations and scales. The returned pointers are only borrowed: they
 * end with the Update that finds the pop-up done, or with Clear.
 */
#include "source/game/hud/ScoreAnimationList.h"

#include "engine/Core/Colour.h"
#include "source/game/base/BoardGeometry.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kModeWithIcon = 1;

struct PopupStyle {
    float offsetX, offsetY;
    float riseMs, holdMs, fadeMs;
    float riseStartScale, holdScale, fadeEndScale;
};
// Hold and fade end at the same scale, so this style fades without shrinking; its three phases add
// up to 2000 ms.
constexpr PopupStyle kCaught{80.0f, -50.0f, 250.0f, 1000.0f, 750.0f, 0.2f, 1.2f, 1.2f};
constexpr PopupStyle kPegDragon{80.0f, -100.0f, 250.0f, 500.0f, 300.0f, 0.2f, 0.8f, 0.8f};

} // namespace

ScoreAnimationList::ScoreAnimationList(Engine::Node* _layer) : m_layer(_layer) {}

// Destroying a pop-up takes its label out of the layer, so the layer must outlive this list.
ScoreAnimationList::~ScoreAnimationList()
{
    Clear();
}

ScoreAnimation* ScoreAnimationList::Add(int32_t _points, Engine::Node* _icon, const Engine::Vec2& _position,
                                        int32_t _colour, const BoardGeometry* _geometry, ScoreAnimation::Cell _cell,
                                        int32_t _mode, float _offsetX, float _offsetY, float _delayMs)
{
    const Engine::Vec2 offset(_offsetX, _offsetY);
    // With a geometry the cell decides the place and _position is ignored. The offset applies
    // either way: a caught pop-up at (100, 300) lands at (180, 250).
    const Engine::Vec2 at = (_geometry != nullptr ? _geometry->GridToWorld(_cell, true) : _position) + offset;
    auto animation = std::make_unique<ScoreAnimation>(_points, at, _delayMs, m_layer, _geometry, _cell, kRiseDistance,
                                                      kFadeDistance, _geometry != nullptr);
    animation->GetLabel()->SetColour(Engine::Colour(uint32_t(_colour)));
    // An icon passed with any other mode is ignored.
    if (_icon != nullptr && _mode == kModeWithIcon)
        animation->AttachIcon(_icon);
    m_animations.push_back(std::move(animation));
    // The vector stores owning pointers, so this address stays valid when the vector grows.
    return m_animations.back().get();
}

ScoreAnimation* ScoreAnimationList::AddWithIcon(int32_t _points, Engine::Node* _icon, const Engine::Vec2& _position,
                                                int32_t _colour, const BoardGeometry* _geometry,
                                                ScoreAnimation::Cell _cell, float _offsetX, float _offsetY,
                                                float _delayMs)
{
    return Add(_points, _icon, _position, _colour, _geometry, _cell, kModeWithIcon, _offsetX, _offsetY, _delayMs);
}

namespace {

ScoreAnimation* Styled(ScoreAnimation* _animation, const PopupStyle& _style)
{
    _animation->SetDurations(_style.riseMs, _style.holdMs, _style.fadeMs);
    _animation->SetScales(_style.riseStartScale, _style.holdScale, _style.fadeEndScale);
    return _animation;
}

} // namespace

ScoreAnimation* ScoreAnimationList::AddCaught(int32_t _points, const Engine::Vec2& _position)
{
    // A colour of -1 becomes 0xFFFFFFFF in Add's unsigned cast.
    return Styled(Add(_points, nullptr, _position, -1, nullptr, {}, 0, kCaught.offsetX, kCaught.offsetY), kCaught);
}

ScoreAnimation* ScoreAnimationList::AddPegDragon(int32_t _points, const Engine::Vec2& _position)
{
    return Styled(Add(_points, nullptr, _position, -1, nullptr, {}, 0, kPegDragon.offsetX, kPegDragon.offsetY),
                  kPegDragon);
}

void ScoreAnimationList::Update(uint32_t _dtMs)
{
    for (const auto& animation : m_animations)
        animation->Update(float(_dtMs));
    // Removal waits until all have been updated, so the loop above never runs over a changing
    // vector.
    std::erase_if(m_animations, [](const std::unique_ptr<ScoreAnimation>& _animation) { return _animation->IsDone(); });
}

void ScoreAnimationList::Clear()
{
    m_animations.clear();
}

void ScoreAnimationList::ShiftCellRows(int32_t _delta)
{
    for (const auto& animation : m_animations)
        animation->ShiftCellRow(_delta);
}

} // namespace Kelvane::Fizzgrove
