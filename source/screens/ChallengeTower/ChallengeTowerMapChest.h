#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Timer.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Engine {
class FlashPlayerNode;
}

namespace Kelvane::Fizzgrove {

class Button;

// The closed gold chest on the tower map that stands for the grand prize: a mirrored
// timeline that plays now and then by itself and on every press of the invisible button
// over it. The map screen listens to the button's click.
class ChallengeTowerMapChest : public Engine::Node {
    KELVANE_CLASS(ChallengeTowerMapChest, Node)

public:
    static constexpr uint32_t kButtonImageId = 444108281;
    static constexpr float kFirstIdleMs = 3000.0f;

    // Without the timeline loaded (logged by the look-up) the chest is only its button.
    explicit ChallengeTowerMapChest(uint32_t _animationId);
    ~ChallengeTowerMapChest() override;

    bool Update() override;
    Button* GetButton() const { return m_button; }
    const Engine::Timer& GetIdleTimer() const { return m_idleTimer; }

private:
    void Play();
    void RestartIdle();
    void OnPressed(const Engine::String& _name);

    Engine::SharedPtr<Engine::FlashPlayerNode> m_animation;
    Button* m_button = nullptr;
    Engine::Timer m_idleTimer;
};

} // namespace Kelvane::Fizzgrove
