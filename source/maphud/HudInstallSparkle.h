#pragma once
#include "engine/Scenegraph/Node.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <array>
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The sparkle over the HUD's install button: a few short sparks, each at a random point of
// the button's bounds at a random speed; a spark that has finished moves to a new point with
// a new speed and plays again, so the sparkle keeps moving while the button shows. Without
// the sparkle's timeline loaded the node stays empty.
class HudInstallSparkle : public Engine::Node, public Engine::FlashPlayerNode::IAnimationListener {
    KELVANE_CLASS(HudInstallSparkle, Engine::Node)

public:
    static constexpr uint32_t kSparkleTimeline = 0x67EDDDC3;
    static constexpr int32_t kSparkCount = 5;
    static constexpr int32_t kMinSpeedPercent = 80;
    static constexpr int32_t kMaxSpeedPercent = 140;

    // _width and _height: the button's bounds, centred on this node.
    HudInstallSparkle(float _width, float _height);
    ~HudInstallSparkle() override;

    void OnAnimationFinished(Engine::FlashPlayerNode* _spark) override;
    int32_t GetSparkCount() const;
    Engine::FlashPlayerNode* GetSpark(int32_t _index) const { return m_sparks[size_t(_index)]; }

private:
    void Place(Engine::FlashPlayerNode& _spark) const;

    float m_width = 0.0f;
    float m_height = 0.0f;
    std::array<Engine::FlashPlayerNode*, kSparkCount> m_sparks{};
};

} // namespace Kelvane::Fizzgrove
