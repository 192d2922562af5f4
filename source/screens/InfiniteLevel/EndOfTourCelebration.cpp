/*
 * Swaps a picture for a looping skeleton character and keeps randomly placed fireworks going on a
 * layer. The constructor sets up the character and the first firework; Update then advances the
 * fireworks, removes finished ones and starts new ones. The layer is kept as a raw pointer, so it
 * has to outlive this object.
 */
#include "source/screens/InfiniteLevel/EndOfTourCelebration.h"

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/gui/Widget.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The design canvas the fireworks are scattered over.
constexpr int32_t kFireworkAreaWidth = 640;
constexpr int32_t kFireworkAreaHeight = 960;
constexpr int kLoopForever = 0x7FFFFFFF;

} // namespace

EndOfTourCelebration::EndOfTourCelebration(Widget* _picture, Widget* _fireworksLayer)
    : m_fireworksLayer(_fireworksLayer)
{
    if (_picture != nullptr)
        AddCharacter(*_picture);
    StartFirework();
}

EndOfTourCelebration::~EndOfTourCelebration()
{
    m_fireworks.clear();
    // The group is a child of the picture's parent, so dropping m_group alone would not take the
    // character out of the layout.
    if (m_group)
        m_group->RemoveFromParent();
}

void EndOfTourCelebration::AddCharacter(Widget& _picture)
{
    // Hidden before the checks below, so the picture stays hidden even when no character can
    // replace it.
    _picture.SetVisible(false);
    Engine::Node* parent = _picture.GetParent();
    if (parent == nullptr)
        return;
    m_group = new Engine::SpineGroup();
    m_group->AddSkeleton(kCharacter, kCharacter, Engine::Vec2(0.0f, 0.0f), "Dromund", 1.0f);
    Engine::SpineObject* character = m_group->GetSkeleton(kCharacter);
    // The skeleton is content of a pack that may be missing: the fireworks go on alone.
    if (character == nullptr || !character->IsLoaded() || character->GetAnimationCount() <= kCharacterAnimation) {
        Engine::LogInfo("end of tour: the celebrating character is not loaded; fireworks only");
        // The group has not been added to a parent yet, so letting go of it is all the cleanup
        // needed; m_character stays null.
        m_group = nullptr;
        return;
    }
    m_character = character;
    const Engine::NodeTransform* at = _picture.GetTransform();
    // A picture 200 high at y 400 puts the group at 400 - 50 = 350.
    const Engine::Vec3 position = at != nullptr ? at->GetPosition() : Engine::Vec3();
    // Raised by a quarter of the picture's height (layout y grows downwards).
    m_group->SetPosition(Engine::Vec2(position.x, position.y - _picture.GetSize().y / 4.0f));
    m_group->SetScale(kCharacterScale);
    m_group->SetVisible(true);
    parent->AddChild(m_group.Get());
    m_character->PlayAnimation(kCharacterAnimation, kLoopForever, {});
}

void EndOfTourCelebration::StartFirework()
{
    if (m_fireworksLayer == nullptr)
        return;
    // One random factor, a multiple of 0.1 below 1, drives four values so that they rise together:
    // 0 gives 5, 400, 10 and 1, while 0.5 gives 7, 500, 17.5 and 1.5.
    const float e = float(Engine::RandomRange(0, 9)) * 0.1f;
    const Engine::Vec2 at(float(Engine::RandomRange(0, kFireworkAreaWidth - 1)),
                          float(Engine::RandomRange(0, kFireworkAreaHeight - 1)));
    m_fireworks.push_back(std::make_unique<FireworkEffect>(m_fireworksLayer, at, kFireworkTexture, 5 + int32_t(5.0f * e),
                                                           400 + int32_t(200.0f * e), 0, 10.0f + 15.0f * e, 1.0f + e));
}

void EndOfTourCelebration::Update(uint32_t _frameTime)
{
    for (auto& firework : m_fireworks)
        firework->Update(_frameTime);
    std::erase_if(m_fireworks, [](const std::unique_ptr<FireworkEffect>& _firework) { return !_firework->IsActive(); });
    // Starts at most one firework per call, so two that end together are replaced over two
    // updates. Without a layer StartFirework adds nothing and the list stays empty.
    if (m_fireworks.size() < kFireworksKept)
        StartFirework();
}

} // namespace Kelvane::Fizzgrove
