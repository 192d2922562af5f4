/*
 * Places a bird under the level's parent node and plays its animation groups through a manager
 * that Init creates. PlayAnimation, HasGroup and skeleton skin changes go straight to that
 * manager, so Init has to run first. Idle time grows in Update, restarts when PlayAnimation starts
 * a group other than Idle, and is read when an animation ends.
 */
#include "source/game/Characters/CharacterView.h"

#include "source/game/Characters/AnimationNames.h"
#include "source/game/Characters/CharacterAnimationManager.h"
#include "source/state/AppToggles.h"

namespace Kelvane::Fizzgrove {

CharacterView::CharacterView(Engine::Node* _parent, const Engine::Vec2& _position)
    : m_parent(_parent), m_root(new Engine::Node()), m_useTimelineAnimations(!GetAppToggles().showSpineBirds)
{
    m_root->SetPosition(_position);
    m_parent->AddChild(m_root.Get());
}

CharacterView::~CharacterView()
{
    // Null when Init never ran. The signal is reached through the manager, so the disconnect has
    // to come before the delete.
    if (m_manager != nullptr) {
        m_manager->GetImplementation()->GetAnimationFinishedSignal().Disconnect(
            {this, &CharacterView::OnAnimationFinished});
        delete m_manager;
    }
}

void CharacterView::Init(int32_t _background)
{
    // The manager comes first because the signal needs it. The virtual calls here reach a
    // subclass's overrides only once its own constructor is running.
    m_manager = CreateAnimationManager();
    m_manager->GetImplementation()->GetAnimationFinishedSignal().Connect({this, &CharacterView::OnAnimationFinished});
    SetUpAccessories(_background);
    RegisterAnimations();
}

CharacterAnimationManager* CharacterView::CreateAnimationManager()
{
    return new CharacterAnimationManager(m_root.Get(), CharacterAnimationManager::kTimeline, std::string());
}

void CharacterView::PlayAnimation(int32_t _group, int32_t _mode, int32_t _parameter)
{
    auto* implementation = m_manager->GetImplementation();
    if (implementation->IsGroupPlaying(_group))
        return;
    if (_group == eAnimation_SuckInAir || _group == eAnimation_HoldAir)
        implementation->PlayIndexInGroup(_group, implementation->GetCurrentIndex(), _mode, _parameter);
    else
        implementation->PlayGroup(_group, _mode, _parameter);
    if (_group != eAnimation_Idle)
        m_idleTime = 0;
    OnAnimationPlayed(_group);
}

void CharacterView::OnAnimationFinished(CharacterFlashPlayerNode* _node, int32_t _group)
{
    if (_group == eAnimation_ScrollComplete)
        m_scrollCompleteSignal.Emit(_node);
    m_animationFinishedSignal.Emit(_group);
    // Tested after the emit, so a handler that has just started a group other than Idle keeps it.
    // An animation ending at 5200 ms starts Bored, one at exactly 5000 does not.
    if (m_idleTime > kBoredAfterMs)
        PlayAnimation(eAnimation_Bored, 0, 1);
}

void CharacterView::SetSkin(const Engine::String& _name)
{
    // Setting the current skin again must not overwrite the previous one with it.
    if (m_useTimelineAnimations || _name == m_skin)
        return;
    m_previousSkin = m_skin;
    m_skin = _name;
    m_manager->GetImplementation()->SetSkin(m_skin);
}

void CharacterView::RestorePreviousSkin()
{
    if (m_useTimelineAnimations || m_skin.IsEmpty() || m_previousSkin.IsEmpty())
        return;
    // A swap, so a second call brings back the skin the first one replaced.
    const Engine::String current = m_skin;
    m_skin = m_previousSkin;
    m_previousSkin = current;
    m_manager->GetImplementation()->SetSkin(m_skin);
}

void CharacterView::Detach()
{
    if (m_root->GetParent() != nullptr)
        m_root->RemoveFromParent();
}

Engine::Vec2 CharacterView::GetWorldPosition()
{
    const Engine::Vec3 translation = m_root->GetWorldTransform().GetTranslation();
    return Engine::Vec2(translation.x, translation.y);
}

bool CharacterView::HasGroup(int32_t _group) const
{
    return m_manager->GetImplementation()->HasGroup(_group);
}

} // namespace Kelvane::Fizzgrove
