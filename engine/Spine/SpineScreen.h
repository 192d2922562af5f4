#pragma once
#include "engine/Core/Assert.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Screen.h"
#include "engine/Spine/SpineObject.h"
#include "platform/skeletal/Skeleton.h"

#include <string>

namespace Kelvane::Engine {

// A full screen whose whole content is one skeleton: it opens by playing one animation (the
// intro) and closes by playing the next (the outro), then leaves the scene by itself. Widgets
// follow named bones through Make.
class SpineScreen : public Screen {
    KELVANE_CLASS(SpineScreen, Screen)

public:
    // How the game closes the screen on top of its stack; installed once by the game's HUD.
    using CloseTopScreen = void (*)();
    static void SetCloseTopScreen(CloseTopScreen _close);

    // The skeleton "spine_assets/<name>", laid out for a portrait 1200 x 1920 screen and fitted.
    SpineScreen(uint32_t _kind, const std::string& _name);
    ~SpineScreen() override;

    // The screen takes every touch that reaches it.
    bool HitTest(const Vec2& /*_local*/) override { return true; }
    bool OnTouchBegin(const Vec2& /*_touch*/, const Vec2& /*_local*/) override { return true; }
    // Done once the animation started by Setup has completed.
    bool IsTransitionDone() override { return !m_busy; }
    // No slide and no fade: the screen stands at its rest position until it is hidden.
    void StartTransitionIn(bool _reverse, bool _slide, bool _fade) override;
    bool UpdateTransition() override { return m_open; }

    virtual void OnAnimationComplete() { m_busy = false; }
    virtual void Hide() { m_open = false; }
    // Rebuilds the skeleton and plays animation _number once.
    virtual void Setup(int32_t _number);
    virtual void ClearContent();
    virtual void OnSetup() {}
    // The current children leave after their next update.
    virtual void RemoveContent();
    // Plays the next animation, asks the game to close the top screen and hides 500 ms later.
    virtual void Close();

    // A widget of kind T on the named bone, placed at the bone's local position on screen axes.
    template <typename T>
    SharedPtr<T> Make(const std::string& _boneName);

    SpineObject* GetSkeleton() const { return m_skeleton; }
    float GetSkeletonScale() const { return m_skeletonScale; }
    int32_t GetAnimationNumber() const { return m_animationNumber; }
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
    float m_skeletonScale = 0.95f;
    int32_t m_animationNumber = 0;
    bool m_busy = false;
    SpineObject* m_skeleton = nullptr;
    std::string m_name;
    Vec2 m_rest;
};

template <typename T>
SharedPtr<T> SpineScreen::Make(const std::string& _boneName)
{
    KELVANE_ASSERT(m_skeleton != nullptr, "Engine/Spine/SpineScreen");
    spBone* bone = m_skeleton->FindBone(_boneName);
    // A skeleton that failed to load (logged) gets inert widgets; a missing bone is a mistake.
    KELVANE_ASSERT(bone != nullptr || !m_skeleton->IsLoaded(), "Engine/Spine/SpineScreen");
    SharedPtr<T> widget(new T(m_skeleton, bone));
    if (bone != nullptr)
        widget->SetPosition(Vec2(bone->x, -bone->y));
    widget->SetName(String(_boneName.c_str()));
    AddChild(widget.Get());
    return widget;
}

} // namespace Kelvane::Engine
