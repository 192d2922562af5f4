#pragma once
#include "engine/Core/Assert.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Spine/SpineObject.h"

#include <string>

struct spBone;
struct spSlot;

namespace Kelvane::Fizzgrove {

// A node that follows one bone of a skeleton: what goes into its content node moves, scales and
// fades with the bone. The widget keeps plain pointers and must not outlive its skeleton.
class SpineWidget : public Engine::Node {
public:
    // A null bone (the skeleton failed to load) gives a widget that stays where it is put.
    SpineWidget(Engine::SpineObject* _skeleton, spBone* _bone);
    ~SpineWidget() override;

    // Also scales the bone's own drawing and everything below it in the skeleton.
    void SetScale(float _scale) override;
    void SetScale(const Engine::Vec3& _scale) override;
    bool Update() override;

    // The first slot (in the skeleton's slot order) on this bone.
    virtual void FindSlotForBone();
    // The slot of that name; nothing changes when there is none.
    virtual void FindSlotByName(const std::string& _name);

    // Extents centred on the origin, the size of the slot's attachment.
    void UpdateExtents();

    // A widget of kind T on the named bone of the same skeleton, inside this one's content.
    template <typename T>
    Engine::SharedPtr<T> Make(const std::string& _boneName);

    Engine::Node* GetContent() const { return m_content; }
    Engine::SpineObject* GetSkeleton() const { return m_skeleton; }
    spBone* GetBone() const { return m_bone; }
    spSlot* GetSlot() const { return m_slot; }

private:
    Engine::Node* m_content;
    Engine::SpineObject* m_skeleton;
    spBone* m_bone;
    spSlot* m_slot = nullptr;
};

template <typename T>
Engine::SharedPtr<T> SpineWidget::Make(const std::string& _boneName)
{
    spBone* bone = m_skeleton->FindBone(_boneName);
    // A skeleton that failed to load (logged) gets inert widgets; a missing bone is a mistake.
    KELVANE_ASSERT(bone != nullptr || !m_skeleton->IsLoaded(), "source/gui/spine/SpineWidget");
    Engine::SharedPtr<T> widget(new T(m_skeleton, bone));
    widget->SetName(Engine::String(_boneName.c_str()));
    m_content->AddChild(widget.Get());
    return widget;
}

} // namespace Kelvane::Fizzgrove
