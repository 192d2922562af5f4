/*
 * Fills the win streak panel and runs its animated meter. The model looks up the widgets; the view
 * reads the streak from WinStreakManager, builds the skeleton in place of a placeholder and hangs
 * boost pictures and the streak number on its bones. Update waits for the intro to end, switches
 * to the loop state and from then on moves the pictures with their bones. m_streak is read once in
 * Initialise and picks both the intro and the loop, so a later change of the streak does not reach
 * the meter by itself.
 */
#include "source/screens/EventHub/WinStreakInfoPanel.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "platform/skeletal/Skeleton.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/LayoutScale.h"
#include "source/gui/TextLabel.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Offsets of the three runs inside kAnimationTable: entries 0 to 5, 6 to 15 and 16 to 20. A change
// to the length of one run has to move the offsets after it.
constexpr size_t kIntroAnimations = 0;
constexpr size_t kSlotTiers = 6;
constexpr size_t kLoopAnimations = 16;
constexpr int32_t kLoopedStreaks = 5;

void Hide(Widget* _widget)
{
    if (_widget != nullptr)
        _widget->SetVisible(false);
}

void SetNumber(TextLabel* _label, int32_t _value)
{
    if (_label != nullptr)
        _label->SetText(Engine::String(std::to_string(_value).c_str()), true);
}

void FollowBone(Image& _image, const spBone& _bone)
{
    // The position is the bone's world position in the skeleton, but the scale is the bone's own,
    // without that of its parents.
    _image.SetPosition(Engine::Vec2(_bone.worldX, _bone.worldY));
    _image.SetScaleX(_bone.scaleX);
    _image.SetScaleY(_bone.scaleY);
}

} // namespace

void WinStreakInfoScreenModel::Initialise(Dialog* _root, const Engine::SharedPtr<EventProperties>& _event)
{
    // Has to run first: m_panel and the two widgets hidden below are inherited members that this
    // class does not fill itself.
    EventHubScreenModel::Initialise(_root, _event);
    m_screenRoot = _root;
    Hide(m_comingSoonText);
    Hide(m_eventImage);
    // The panel's banner stands in for the event picture, whose art comes with a pack the
    // screen does not load: the hub's layout step leaves it alone.
    m_eventImage = nullptr;
    // A widget the layout lacks stays null; the view tests for that before using it.
    m_highestStreakText = FindAs<TextLabel>(m_panel, "text_highest_streak");
    m_currentStreakText = FindAs<TextLabel>(m_panel, "text_current_streak");
    m_bannerImage = FindAs<Image>(m_panel, "image_event_banner");
    m_meterPlaceholder = FindIn(m_panel, "anim_streak_meter");
}

void WinStreakInfoScreenView::Initialise(EventHubScreenModel* _model)
{
    EventHubScreenView::Initialise(_model);
    // With a model of another type nothing is built. Update still works then: there is no meter to
    // wait for and the picture list is empty.
    m_winStreakModel = dynamic_cast<WinStreakInfoScreenModel*>(_model);
    if (m_winStreakModel == nullptr)
        return;
    if (m_model->m_panel != nullptr)
        m_model->m_panel->SetVisible(true);
    const WinStreakManager* manager = WinStreakManager::Find();
    // Set before the meter is built and kept, since SetState needs it when the intro is over.
    m_streak = manager != nullptr ? manager->GetStreakCount() : 0;
    BuildMeter(m_streak);
    if (m_winStreakModel->m_bannerImage != nullptr)
        m_winStreakModel->m_bannerImage->SetTexture(kBannerTexture, false);
    SetNumber(m_winStreakModel->m_highestStreakText, manager != nullptr ? manager->GetHighestStreakCount() : 0);
    // BuildMeter may have moved this label into the meter by now, but it is still the same node,
    // so the pointer holds.
    SetNumber(m_winStreakModel->m_currentStreakText, m_streak);
    m_state = kIntro;
}

void WinStreakInfoScreenView::Update(uint32_t /*_elapsedMs*/)
{
    if (m_state == kIntro) {
        // Without a skeleton there is no intro to wait for, and the loop state begins at once.
        if (m_meterSkeleton == nullptr || !m_meterSkeleton->IsPlaying())
            SetState(kLoop);
    } else if (m_state == kLoop) {
        SyncBoostImages();
    }
}

void WinStreakInfoScreenView::SetState(int32_t _state)
{
    // Asking for the present state again does not restart its animation.
    if (_state == m_state)
        return;
    m_state = _state;
    // A streak of 3 reads entry 16 + 2 = 18 and plays animation 11. For 0 or more than 5 the state
    // changes but no loop is started.
    if (_state == kLoop && m_streak >= 1 && m_streak <= kLoopedStreaks)
        PlayChecked(m_meterSkeleton, kAnimationTable[kLoopAnimations + size_t(m_streak - 1)], kEndless);
}

bool WinStreakInfoScreenView::PlayChecked(Engine::SpineObject* _skeleton, int32_t _index, int32_t _plays)
{
    if (_skeleton == nullptr || !_skeleton->IsLoaded())
        return false;
    // The meter is content: one without the animation shows still rather than ending the game.
    if (_index < 0 || _index >= _skeleton->GetAnimationCount()) {
        Engine::LogError((std::string(kMeterSkeleton) + ": no animation " + std::to_string(_index) + " of "
                          + std::to_string(_skeleton->GetAnimationCount()))
                             .c_str());
        return false;
    }
    _skeleton->PlayAnimation(_index, _plays, {});
    return true;
}

void WinStreakInfoScreenView::BuildMeter(int32_t _streak)
{
    Widget* placeholder = m_winStreakModel->m_meterPlaceholder;
    if (placeholder == nullptr || placeholder->GetParent() == nullptr)
        return;
    placeholder->SetVisible(false);
    auto* group = new Engine::SpineGroup();
    group->AddSkeleton(kMeterSkeleton, kMeterSkeleton, Engine::Vec2(0.0f, 0.0f), nullptr, 1.0f);
    group->SetVisible(true);
    group->SetScale(kMeterScale);
    // A placeholder at x 100, 200 wide and 215 high, puts the group at x 50 and 100 further along
    // y.
    const Engine::Vec3& at = placeholder->GetTransform()->GetPosition();
    group->SetPosition(Engine::Vec2(at.x - 0.25f * float(placeholder->GetWidth()),
                                    at.y + float(placeholder->GetHeight()) / 2.15f));
    placeholder->GetParent()->AddChildFirst(group);
    m_meterSkeleton = group->GetSkeleton(kMeterSkeleton);
    // The clamp keeps the index inside the intro run: a streak of 2 plays animation 1, and a
    // streak of 8 uses the entry for 5, animation 3.
    PlayChecked(m_meterSkeleton, kAnimationTable[kIntroAnimations + size_t(std::clamp(_streak, 0, 5))], 1);
    AttachBoostImages(*group);
    PlaceStreakNumber(*group);
}

void WinStreakInfoScreenView::AttachBoostImages(Engine::SpineGroup& _group)
{
    if (m_meterSkeleton == nullptr)
        return;
    const WinStreakManager* manager = WinStreakManager::Find();
    const std::vector<uint32_t> icons = manager != nullptr ? manager->GetRewardTierIconIds() : std::vector<uint32_t>();
    for (size_t slot = 0; slot < kBoostBones.size(); ++slot) {
        spBone* bone = m_meterSkeleton->FindBone(kBoostBones[slot]);
        // Fewer tiers than the slots name: that slot stays without a picture.
        const size_t tier = size_t(kAnimationTable[kSlotTiers + slot]);
        // Slot 3 reads entry 9, which is tier 2; with just two icons that tier does not exist and
        // the slot is skipped. A skeleton without the bone skips it too.
        if (bone == nullptr || tier >= icons.size())
            continue;
        auto* image = new Image(icons[tier]);
        _group.AddChildFirst(image);
        FollowBone(*image, *bone);
        // These are borrowed pointers: the image sits in the group and the bone in the skeleton,
        // so the list must not be used after either is gone.
        m_boostImages.push_back({image, bone});
    }
}

void WinStreakInfoScreenView::PlaceStreakNumber(Engine::SpineGroup& _group)
{
    TextLabel* label = m_winStreakModel->m_currentStreakText;
    const spBone* bone = m_meterSkeleton != nullptr ? m_meterSkeleton->FindBone("Number") : nullptr;
    // If something is missing, the number stays where the layout put it.
    if (label == nullptr || bone == nullptr || label->GetParent() == nullptr)
        return;
    // Holds a reference while the label has no parent; otherwise leaving the old one could free it
    // before the group takes it.
    const Engine::SharedPtr<Engine::Node> keep(label);
    label->RemoveFromParent();
    _group.AddChildFirst(label);
    // The bone's position fits as it is because the label is now a child of the group. The shift
    // left shrinks with the layout scale: at a scale of 2 it is 1.5.
    label->SetPosition(Engine::Vec2(bone->worldX - 3.0f / LayoutScale, bone->worldY));
    label->SetScale(kNumberScale);
}

void WinStreakInfoScreenView::SyncBoostImages()
{
    // The animation moves the bones but not the pictures, so their position and scale are copied
    // over again on each update.
    for (const BoostImage& boost : m_boostImages)
        FollowBone(*boost.image, *boost.bone);
}

} // namespace Kelvane::Fizzgrove
