#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "source/game/hud/ColourFade.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class ImageFileIcon;
class ParticleEffectLibrary;
class UnderWaterBubble;

// The level's background view: the background picture (by number or from a
// file), frames over the screen's side margins, a colour fade of the background
// for the AI turns and, on the underwater background, rising bubbles.
class LevelView {
public:
    static constexpr uint32_t kSideFrame = 254948760;
    static constexpr int32_t kUnderwater = 13;

    LevelView(Engine::Node* _backgroundLayer, Engine::Node* _frameLayer, const Engine::Vec2& _size);
    virtual ~LevelView();
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    virtual void Update(uint32_t _dtMs);
    void SetBackground(int32_t _number);
    void SetBackgroundImage(const Engine::String& _fileName);
    // Fades the background from its current colour to _colour over _durationMs.
    void StartColourFade(const Engine::Colour& _colour, int32_t _durationMs);

    const Engine::Colour& GetColour() const { return m_fade.current; }
    Engine::TextureDrawer* GetBackgroundDrawer() const { return m_backgroundDrawer.Get(); }
    Engine::TextureDrawer* GetFrame(int32_t _side) const { return m_frames[_side].Get(); }
    size_t GetRisingBubbleCount() const { return m_risingBubbles.size(); }

    // A "WholeScreen" set of the library's whole-screen description with the
    // texture, spawning along the line from _lineStart to _lineEnd (x and y
    // ranges around the set's position) and moving with the file's velocity
    // scaled by _velocityFactor, component by component. Unattached.
    static Engine::ParticleEffectSet* CreateWholeScreenEffect(const ParticleEffectLibrary* _library,
                                                              const Engine::Vec2& _size, uint32_t _textureId,
                                                              const Engine::Vec2& _lineStart,
                                                              const Engine::Vec2& _lineEnd,
                                                              const Engine::Vec2& _velocityFactor, float _value);

private:
    void AddSideFrames();
    Engine::Node* GetBackgroundPicture() const;
    void ReleaseRisingBubble();

    Engine::SharedPtr<Engine::Node> m_background;
    Engine::SharedPtr<Engine::Node> m_sideFrames;
    Engine::SharedPtr<Engine::TextureDrawer> m_backgroundDrawer;
    Engine::SharedPtr<ImageFileIcon> m_backgroundImage;
    Engine::SharedPtr<Engine::TextureDrawer> m_frames[2];
    int32_t m_backgroundNumber = 0;
    int32_t m_bubbleTimer = 1000;
    Engine::Vec2 m_size;
    ColourFade m_fade;
    std::vector<std::unique_ptr<UnderWaterBubble>> m_risingBubbles;
};

} // namespace Kelvane::Fizzgrove
