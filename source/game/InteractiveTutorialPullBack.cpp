/*
 * Puts one animation node under the parent on construction and takes it out on destruction. In
 * between, Start and Stop only switch its visibility, so it keeps its place in the scene.
 */
#include "source/game/InteractiveTutorialPullBack.h"

#include "source/game/Characters/FlashPlayerNodePullBackTutorial.h"
#include "source/game/Characters/LoadedTimeline.h"

namespace Kelvane::Fizzgrove {

InteractiveTutorialPullBack::InteractiveTutorialPullBack(Engine::Node* _parent)
    : m_parent(_parent),
      m_animation(new FlashPlayerNodePullBackTutorial(FindTimeline(kAnimationAsset, "InteractiveTutorialPullBack"),
                                                      kPlayMode))
{
    m_animation->SetName("InteractiveTutorialPullBack_animationNode");
    m_animation->SetPosition(Engine::Vec2(kX, kY));
    // Hidden before it joins the parent, so it never shows ahead of Start.
    m_animation->SetVisible(false, true);
    if (m_parent != nullptr)
        m_parent->AddChild(m_animation.Get());
}

InteractiveTutorialPullBack::~InteractiveTutorialPullBack()
{
    // The node has no parent when the constructor was given null.
    if (m_animation->GetParent() != nullptr)
        m_animation->RemoveFromParent();
}

void InteractiveTutorialPullBack::Start()
{
    m_animation->SetVisible(true, true);
}

void InteractiveTutorialPullBack::Stop()
{
    m_animation->SetVisible(false, true);
}

} // namespace Kelvane::Fizzgrove
