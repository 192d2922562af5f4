#include "engine/Spine/SpineScreen.h"

#include "engine/Core/Platform.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "engine/Scenegraph/Tween.h"
#include "engine/Spine/SpineGroup.h"

#include <algorithm>

namespace Kelvane::Engine {

namespace {
SpineScreen::CloseTopScreen s_closeTopScreen = nullptr;
constexpr float kHideDelay = 500.0f;
} // namespace

void SpineScreen::SetCloseTopScreen(CloseTopScreen _close)
{
    s_closeTopScreen = _close;
}

SpineScreen::SpineScreen(uint32_t _kind, const std::string& _name)
    : Screen(float(GetScreenWidth()), float(GetScreenHeight()), 1.0f, GetScreenWidth() / 2.0f,
             GetScreenHeight() / 2.0f, false),
      m_name(_name), m_rest(GetScreenWidth() / 2.0f, GetScreenHeight() / 2.0f)
{
    const float width = GetScreenWidth();
    const float height = GetScreenHeight();
    SetKind(_kind);
    SetAlpha(1.0f);
    SetExtents(Rect{0.0f, 0.0f, width, height});
    m_skeletonScale = std::min(height / 1920.0f, width / 1200.0f);
    SetScale(m_skeletonScale);
}

SpineScreen::~SpineScreen() = default;

void SpineScreen::StartTransitionIn(bool _reverse, bool /*_slide*/, bool /*_fade*/)
{
    SetPosition(m_rest);
    // Standing still at full alpha: the base only renews the backing and starts the screen.
    SetTransitionPosition(0.0f);
    Screen::StartTransitionIn(_reverse, false, false);
    m_open = true;
}

void SpineScreen::Setup(int32_t _number)
{
    KELVANE_ASSERT(_number >= 0, "Engine/Spine/SpineScreen");
    RemoveContent();
    m_animationNumber = _number;
    auto* group = new SpineGroup();
    group->AddSkeleton(m_name, m_name, Vec2(0.0f, 0.0f), nullptr, m_skeletonScale);
    group->SetVisible(true);
    m_skeleton = group->GetSkeleton(m_name);
    // The group places its skeletons 50 lower; this cancels it.
    group->SetPositionY(-50.0f);
    // A skeleton that failed to load (logged) plays nothing: the screen is not kept waiting.
    m_busy = m_skeleton->IsLoaded();
    m_skeleton->PlayAnimationAdditive(_number, 1, [this] { OnAnimationComplete(); });
    AddChild(group);
    OnSetup();
}

void SpineScreen::ClearContent()
{
    RemoveAllChildren();
    m_skeleton = nullptr;
}

void SpineScreen::RemoveContent()
{
    for (Node* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        child->SetRemoveAfterUpdate(true);
}

void SpineScreen::Close()
{
    Setup(m_animationNumber + 1);
    // Screens are cached by the window for the life of the process, so the call finds it.
    AddDelayedCall(MakeDelayedCallback([this] { Hide(); }), kHideDelay);
    if (s_closeTopScreen != nullptr)
        s_closeTopScreen();
}

} // namespace Kelvane::Engine
