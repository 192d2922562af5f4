/*
 * Builds two flower displays under a parent node and detaches them again on destruction. The first
 * is assembled from sprites and three petals, and turns the bubble's marker into a number of
 * closed petals. Each petal remembers whether it is open, so repeated bubble changes with the same
 * marker start no new animation. The second display is a single looping timeline that ignores
 * bubble changes.
 */
#include "source/game/base/FlowerAnimationManager.h"

#include "engine/Core/Math.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/base/GameHelper.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

constexpr uint32_t kLeafTexture = 0xF3415848;
constexpr uint32_t kCentreTexture = 0xF3415849;
// Angles are in radians: this is pi/4, or 45 degrees, and the next is 3pi/4, or 135 degrees.
constexpr float kQuarterTurn = 0.7853982f;
constexpr float kThreeQuarterTurn = 2.3561945f;
constexpr float kClosedScale = 0.25f;
constexpr float kOpenScale = 0.85f;
constexpr uint32_t kFirstTweenMs = 500;
constexpr uint32_t kTweenMs = 250;

Engine::TextureDrawer* Sprite(uint32_t _textureId, const Vec2& _position, float _rotation)
{
    // The sprite is returned without a parent; the flower's constructor adds each one to its root.
    Engine::TextureDrawer* sprite = Engine::TextureDrawer::Create(_textureId, 4.0f, 0, -1, true);
    sprite->SetPosition(_position);
    sprite->SetRotation(GameHelper::RotationFromAngle(_rotation));
    return sprite;
}

} // namespace

FlowerAnimationManager::Petal::Petal() : m_node(new Engine::Node())
{
    // A new petal shows the opening animation but counts as closed, so the first Open call runs in
    // full and a Close call before it does nothing.
    SetAnimation(kOpenAnimation);
    // Both ends of this tween are the same, which holds the petal at a quarter of its size until
    // Open grows it.
    m_animation->SetScaleTween(kFirstTweenMs, kClosedScale, kClosedScale);
    m_animation->Play(Engine::kFlashFirstFrame, 0, 0.0f);
}

void FlowerAnimationManager::Petal::SetAnimation(uint32_t _assetId)
{
    // The old animation must leave the node while m_animation still refers to it; after the
    // assignment below there would be no pointer left to remove it by.
    if (m_animation)
        m_node->RemoveChild(m_animation.Get());
    m_animation = new FlashPlayerNodeFlowerPetal(FindTimeline(_assetId, "FlowerAnimationManager"), nullptr);
    m_animation->Play(Engine::kFlashRepeat, 0, 0.0f);
    m_node->AddChild(m_animation.Get());
}

void FlowerAnimationManager::Petal::Open()
{
    if (m_open)
        return;
    m_open = true;
    SetAnimation(kOpenAnimation);
    // The tween belongs to the animation object, so it is set after SetAnimation has created the
    // new one.
    m_animation->SetScaleTween(kTweenMs, kClosedScale, kOpenScale);
}

void FlowerAnimationManager::Petal::Close()
{
    if (!m_open)
        return;
    m_open = false;
    SetAnimation(kCloseAnimation);
    m_animation->SetScaleTween(kTweenMs, kOpenScale, kClosedScale);
}

FlowerAnimationManager::FlowerAnimationManager(Engine::Node* _parent)
    : ISpecialBubbleAnimationManager(eFlower), m_root(new Engine::Node())
{
    _parent->AddChild(m_root.Get());
    Engine::TextureDrawer* centre = Sprite(kCentreTexture, Vec2(0.0f, 35.0f), 0.0f);
    centre->SetScale(0.5f);
    m_root->AddChild(Sprite(kLeafTexture, Vec2(-30.0f, 20.0f), kQuarterTurn));
    m_root->AddChild(Sprite(kLeafTexture, Vec2(30.0f, 20.0f), -kQuarterTurn));
    m_root->AddChild(Sprite(kLeafTexture, Vec2(0.0f, 80.0f), Engine::Math::kPi));
    // The petals sit around the centre sprite at (0, 35): one above it and two below to the sides,
    // each turned by the matching angle in the next array.
    const Vec2 petalPositions[3] = {{0.0f, 8.0f}, {23.0f, 52.0f}, {-23.0f, 52.0f}};
    const float petalRotations[3] = {0.0f, -kThreeQuarterTurn, kThreeQuarterTurn};
    for (int32_t i = 0; i < 3; ++i) {
        m_root->AddChild(m_petals[i].GetNode());
        m_petals[i].GetNode()->SetPosition(petalPositions[i]);
        m_petals[i].GetNode()->SetRotation(GameHelper::RotationFromAngle(petalRotations[i]));
    }
    // Created first but added last, which makes the centre the final child, after the leaves and
    // petals.
    m_root->AddChild(centre);
}

FlowerAnimationManager::~FlowerAnimationManager()
{
    m_root->RemoveFromParent();
}

void FlowerAnimationManager::OnBubbleChanged(const BubbleBase::BubbleType& _type)
{
    // Markers 0 and 1 both give 0, so the subtraction cannot wrap below zero, and large values
    // stop at 3. A low byte of 3 gives 2: petals 2 and 3 close while petal 1 stays open.
    const uint32_t closed = std::min<uint32_t>(uint8_t(_type.marker) <= 1 ? 0 : uint8_t(_type.marker) - 1, 3);
    // Petal 3 closes first, petal 1 last.
    for (int32_t i = 0; i < 3; ++i) {
        if (uint32_t(3 - i) <= closed)
            m_petals[i].Close();
        else
            m_petals[i].Open();
    }
}

SplashFlowerAnimationManager::SplashFlowerAnimationManager(Engine::Node* _parent)
    : ISpecialBubbleAnimationManager(eSplashFlower), m_root(new Engine::Node())
{
    _parent->AddChild(m_root.Get());
    // No pointer to the animation is kept, since nothing changes it after this; it is reached only
    // through the root.
    m_root->AddChild(new Engine::FlashPlayerNode(FindTimeline(kAnimationId, "SplashFlowerAnimationManager"),
                                                 Engine::kFlashLoopForever, nullptr, true));
}

SplashFlowerAnimationManager::~SplashFlowerAnimationManager()
{
    m_root->RemoveFromParent();
}

} // namespace Kelvane::Fizzgrove
