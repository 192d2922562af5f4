#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/Quaternion.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/PositionTween.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// The aim line's row of dots. The line places each dot every frame; the node
// gives new dots their look from the colour cycle of the bubble being aimed
// (its own colour, or a cycle for fireballs and rainbows). Dots past the last
// one placed are detached, never deleted, and reused with their look.
class DotsNode : public Engine::Node {
    KELVANE_CLASS(DotsNode, Node)

public:
    // 0: a random animation frame of the dot's colour; 1: the next frame;
    // 2: one white dot picture tinted with the colour.
    enum eMode : int32_t { eMode_RandomFrame = 0, eMode_NextFrame = 1, eMode_Tinted = 2 };

    static constexpr uint32_t kTintedTexture = 0x7AAE397F;
    // Shows nothing: what dots get before the first SetBubble.
    static constexpr uint32_t kNoTexture = 0;

    struct SingleDot {
        DotsNode* owner = nullptr;
        Engine::SharedPtr<Engine::TextureDrawer> drawer;
        uint32_t textureId = 0;
        bool attached = false;
        Engine::Vec2 position{0.0f, 0.0f};
        Engine::Colour colour{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};
        Engine::Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    };

    DotsNode();
    ~DotsNode() override;

    // An index equal to the number of dots appends one showing _textureId; a
    // larger one is ignored. The dot is attached and takes every value given.
    void SetDot(uint32_t _index, const Engine::Vec2& _position, uint32_t _textureId, const Engine::Colour& _colour,
                const Engine::Quaternion& _rotation, float _scale);
    // Detaches every dot from _count on; they stay for reuse.
    void HideFrom(uint32_t _count);
    // Null when out of range.
    SingleDot* GetDot(uint32_t _index);
    uint32_t GetDotCount() const { return uint32_t(m_dots.size()); }
    void SetDotLook(uint32_t _index, uint32_t _textureId, const Engine::Colour& _colour);

    // Rebuilds the colour cycle from the bubble and restarts it over the existing dots.
    void SetBubble(const BubbleBase::BubbleType& _bubble);
    // Each dot takes the look of the one before it; the first takes the next look.
    void ShiftDots();
    // The next look of the cycle, one colour step per dot; before any SetBubble
    // kNoTexture, untinted.
    uint32_t NextTexture();
    Engine::Colour NextTint();

    // The tinted look of a bubble colour; opaque white for colours without one.
    static Engine::Colour TintOf(int32_t _colour);

    Engine::PositionTween& GetTween() { return *m_tween; }
    void SetMode(int32_t _mode) { m_mode = _mode; }
    int32_t GetMode() const { return m_mode; }

private:
    int32_t NextColour();

    std::unique_ptr<Engine::PositionTween> m_tween;
    int32_t m_mode = eMode_RandomFrame;
    uint32_t m_colourIndex = 0;
    int32_t m_frameCounter = 0;
    std::vector<std::unique_ptr<SingleDot>> m_dots;
    std::vector<int32_t> m_colours;
};

} // namespace Kelvane::Fizzgrove
