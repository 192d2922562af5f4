#pragma once
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// The small rotating sprite screens put beside a button or panel while a network
// answer is pending. It turns at 500 degrees a second while running; stopped it
// hides and keeps its angle.
class SpinnerGraphics : public Engine::Node {
    KELVANE_CLASS(SpinnerGraphics, Node)

public:
    static constexpr uint32_t kTextureId = 0x3607D9C2;
    static constexpr float kDegreesPerMs = 0.5f;

    SpinnerGraphics();

    // Nothing while running; else shows the sprite.
    void Start();
    // Nothing while stopped; else hides the sprite.
    void Stop();
    bool IsRunning() const { return m_running != 0; }
    // Degrees, at most 360.
    float GetAngle() const { return m_angle; }

    bool Update() override;

private:
    int32_t m_running = 0;
    Engine::TextureDrawer* m_sprite = nullptr;
    float m_angle = 0.0f;
};

} // namespace Kelvane::Fizzgrove
