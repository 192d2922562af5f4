/*
 * Runs the loading overlay as one shared node whose flags and m_fade hold its state. Show puts the
 * container into the tree, swaps the clear colour, locks the window's input and starts the opening
 * player; PlayOutro hides that player and starts the closing one. FadeOut only arms m_fade: Update
 * advances it and calls Hide at its end. Hide gives back the clear colour and input that Show
 * took, so a change to one needs its match in the other.
 */
#include "source/screens/Loading/LoadingGraphics.h"

#include "engine/Application/Application.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "source/audio/AudioManager.h"
#include "source/gui/LayoutScale.h"

#include <cstdio>

namespace Kelvane::Fizzgrove {

namespace {

// The clear colour behind the overlay: the green of its curtain.
constexpr Engine::Colour kOverlayClearColour(uint8_t(0), uint8_t(108), uint8_t(0), uint8_t(0));

LoadingGraphics* s_instance = nullptr;

Engine::FlashAnimationData* FindAnimation(uint32_t _assetId)
{
    Engine::Application* application = Engine::Application::s_current;
    if (application == nullptr)
        return nullptr;
    Engine::Object* asset = application->GetAssetManager().GetAsset(_assetId);
    return Engine::IsInstanceOf<Engine::FlashAnimationData>(asset) ? static_cast<Engine::FlashAnimationData*>(asset)
                                                                   : nullptr;
}

Engine::Window* CurrentWindow()
{
    return Engine::Window::s_instance;
}

} // namespace

LoadingGraphics& LoadingGraphics::GetInstance()
{
    if (s_instance == nullptr) {
        s_instance = new LoadingGraphics();
        // This reference is the instance's own, apart from the window's hold on its top node;
        // DestroyInstance drops it.
        s_instance->Retain();
        // The window keeps its top node in front of every screen pushed later.
        if (Engine::Window* window = CurrentWindow())
            window->SetTopNode(s_instance);
    } else if (Engine::Window* window = CurrentWindow(); window != nullptr && s_instance->GetParent() == nullptr) {
        // Catches an instance made before there was a window, or one that has lost its parent.
        window->SetTopNode(s_instance);
    }
    return *s_instance;
}

void LoadingGraphics::DestroyInstance()
{
    if (s_instance == nullptr)
        return;
    LoadingGraphics* instance = s_instance;
    s_instance = nullptr;
    if (instance->m_shown)
        instance->Hide();
    // The window holds its top node until it goes itself.
    Engine::DropReference(instance);
}

LoadingGraphics::LoadingGraphics() : m_container(new Engine::Node())
{
    SetScale(LayoutScale);
    m_fade.current = 1.0f;
    m_fade.target = 1.0f;
    m_fade.finished = true;
}

LoadingGraphics::~LoadingGraphics()
{
    if (m_shown)
        Hide();
}

Engine::SharedPtr<Engine::FlashPlayerNode> LoadingGraphics::MakeAnimation(uint32_t _assetId)
{
    Engine::FlashAnimationData* data = FindAnimation(_assetId);
    // insert().second is true only for an id not yet in the set, so repeated openings log a
    // missing timeline once.
    if (data == nullptr && m_missingLogged.insert(_assetId).second) {
        char text[96];
        std::snprintf(text, sizeof(text), "LoadingGraphics: timeline 0x%08X is not loaded; it is skipped", _assetId);
        Engine::LogError(text);
    }
    if (data == nullptr)
        return {};
    Engine::SharedPtr<Engine::FlashPlayerNode> node(new Engine::FlashPlayerNode(Engine::kFlashOnce, this));
    node->SetPosition(m_position);
    node->SetScale(kAnimationScale);
    node->SetSpeed(kAnimationSpeed);
    node->Play(data);
    m_container->AddChild(node.Get());
    return node;
}

void LoadingGraphics::Drop(Engine::SharedPtr<Engine::FlashPlayerNode>& _node)
{
    if (_node.Get() == nullptr)
        return;
    // The container holds the player as a child too, so clearing the pointer alone would leave it
    // in the tree.
    _node->RemoveFromParent();
    _node = nullptr;
}

void LoadingGraphics::Show()
{
    if (m_shown)
        return;
    // A completed fade leaves the target at 0 with finished set, which the next Update would take
    // as the moment to hide; the reset prevents that.
    m_fade.current = 1.0f;
    m_fade.target = 1.0f;
    m_fade.finished = true;
    // Saved before the overlay's colour goes in; the early return above keeps a second Show from
    // saving the green as the colour to restore.
    m_savedClearColour = Engine::Platform::GetClearColour().GetPacked();
    Engine::Platform::SetClearColour(kOverlayClearColour);
    AddChild(m_container.Get());
    m_shown = true;
    Drop(m_opening);
    m_opening = MakeAnimation(kOpeningAnimation);
    // Without its timeline the opening is over at once: nothing waits on a picture never drawn.
    m_openingPlaying = m_opening.Get() != nullptr;
    ++m_openings;
    AudioManager::GetInstance().PlaySound(kOpeningSound);
    if (Engine::Window* window = CurrentWindow())
        window->SetInputEnabled(false);
}

void LoadingGraphics::PlayOutro()
{
    Drop(m_closing);
    m_closing = MakeAnimation(kClosingAnimation);
    if (m_opening.Get() != nullptr)
        m_opening->SetVisible(false);
    // Without the closing timeline this stays false and m_closingFinished is not emitted for this
    // outro, so a caller waiting for the signal needs to check IsClosingPlaying.
    m_closingPlaying = m_closing.Get() != nullptr;
    ++m_closings;
    AudioManager::GetInstance().PlaySound(kClosingSound);
}

void LoadingGraphics::FadeOut()
{
    m_fade.current = 1.0f;
    m_fade.target = 0.0f;
    m_fade.finished = false;
}

bool LoadingGraphics::Update()
{
    if (!m_shown)
        return true;
    const float before = m_fade.current;
    m_fade.Update(Engine::GetFrameDelta() * m_fadeSpeed);
    if (m_fade.current != before && m_opening.Get() != nullptr)
        m_opening->SetAlpha(m_fade.current);
    if (m_fade.finished && m_fade.target == 0.0f)
        Hide();
    return true;
}

void LoadingGraphics::OnAnimationFinished(Engine::FlashPlayerNode* /*_node*/)
{
    // Emitted before the flags are cleared: a handler still sees IsClosingPlaying() as true, and a
    // playing flag it sets by starting an animation is cleared below.
    if (m_closingPlaying)
        m_closingFinished.Emit(this);
    m_openingPlaying = false;
    m_closingPlaying = false;
}

void LoadingGraphics::Hide()
{
    Engine::Platform::SetClearColour(Engine::Colour(m_savedClearColour));
    Drop(m_opening);
    Drop(m_closing);
    m_container->RemoveFromParent();
    m_shown = false;
    m_openingPlaying = false;
    m_closingPlaying = false;
    if (Engine::Window* window = CurrentWindow())
        window->SetInputEnabled(true);
}

} // namespace Kelvane::Fizzgrove
