#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Signals/Signal.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>
#include <set>

namespace Kelvane::Fizzgrove {

// The full-screen loading overlay: a timeline that closes over the picture while
// something heavy happens (a level is built, the map loads), then opens again and
// fades away. One process-wide node that stays in the window's tree and is drawn
// only while shown; while shown the window takes no touches and the clear colour
// is the overlay's green. Main thread only.
class LoadingGraphics : public Engine::FlashPlayerNode::IAnimationListener, public Engine::Node {
    KELVANE_CLASS(LoadingGraphics, Node)

public:
    static constexpr uint32_t kOpeningAnimation = 0x9274ECEB;
    static constexpr uint32_t kClosingAnimation = 0xB5A32B77;
    static constexpr int32_t kOpeningSound = 156;
    static constexpr int32_t kClosingSound = 155;
    static constexpr float kAnimationScale = 2.5f;
    static constexpr float kAnimationSpeed = 1.6f;

    // Made on first use and hung under the window's root (none headless without a window).
    static LoadingGraphics& GetInstance();
    // Drops the instance; for tests between applications.
    static void DestroyInstance();

    // Shows the overlay and plays the opening animation; nothing when already shown.
    void Show();
    // Plays the closing animation.
    void PlayOutro();
    // Starts the 200 ms fade; when it ends the overlay hides itself.
    void FadeOut();

    bool IsShown() const { return m_shown; }
    bool IsOpeningPlaying() const { return m_openingPlaying; }
    bool IsClosingPlaying() const { return m_closingPlaying; }
    // The fade FadeOut started runs.
    bool IsFading() const { return m_shown && !m_fade.finished && m_fade.target == 0.0f; }
    // How often Show started an opening and PlayOutro a closing.
    uint32_t GetOpeningCount() const { return m_openings; }
    uint32_t GetClosingCount() const { return m_closings; }

    bool Update() override;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    // Fired when the closing animation ends.
    Crosslane_Legacy::Signal1<LoadingGraphics*> m_closingFinished;

private:
    LoadingGraphics();
    ~LoadingGraphics() override;

    // A new player of the timeline at the overlay's centre, in the container; null
    // (logged) when the timeline is not loaded.
    Engine::SharedPtr<Engine::FlashPlayerNode> MakeAnimation(uint32_t _assetId);
    void Drop(Engine::SharedPtr<Engine::FlashPlayerNode>& _node);
    void Hide();

    Engine::SharedPtr<Engine::FlashPlayerNode> m_opening;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_closing;
    Engine::SharedPtr<Engine::Node> m_container;
    float m_fadeSpeed = 1.0f;
    bool m_shown = false;
    bool m_openingPlaying = false;
    bool m_closingPlaying = false;
    uint32_t m_savedClearColour = 0;
    Engine::CountUpValue m_fade;
    Engine::Vec2 m_position{320.0f, 480.0f};
    uint32_t m_openings = 0;
    uint32_t m_closings = 0;
    // Timelines found missing, logged once each.
    std::set<uint32_t> m_missingLogged;
};

} // namespace Kelvane::Fizzgrove
