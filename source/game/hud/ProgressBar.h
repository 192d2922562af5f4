#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Engine {
class ParticleEffectSet;
class TextureDrawer;
class ValueF32;
}

namespace Kelvane::Fizzgrove {

class Button;
struct RewardTier;

// A horizontal bar whose shown fraction moves towards its target each frame,
// with a sparkle effect riding the end of the fill. The fill is cut through a
// UV cropper so its picture is never squeezed; the fill drawer is laid out
// centred on the bar's origin. Users set the public fields directly and call
// UpdateFill every frame.
class ProgressBar : public Engine::Node {
    KELVANE_CLASS(ProgressBar, Node)

public:
    // The speed at which a change of the whole bar takes 10 seconds.
    static constexpr float kFullBarMs = 10000.0f;
    static constexpr uint32_t kSparkleTexture = 0xF5E8121A;

    // _frame (may be null) and _fill become children in that order; the fill's
    // rectangle at construction is the full bar.
    ProgressBar(Engine::TextureDrawer* _fill, Engine::Node* _frame);
    ~ProgressBar() override;

    // Moves the shown fraction by _dt x m_speed / 10000 towards the target,
    // never past it; the sparkles emit while it moves (or idle when asked).
    virtual void UpdateFill(uint32_t _dt);
    void SnapToTarget();

    float GetCurrent() const { return m_current; }
    const Engine::Vec2& GetSize() const { return m_size; }
    Engine::TextureDrawer* GetFill() const { return m_fill; }
    Engine::ParticleEffectSet* GetSparkles() const { return m_sparkles; }
    // The crop taken off the fill's far end, in 1/4,096 of the atlas.
    float GetCrop() const;

    float m_target = 0.0f;
    float m_speed = 1.0f;
    bool m_animate = true;
    bool m_sparklesWhenIdle = false;

private:
    void Redraw();
    // The fill region's length along the bar in atlas units; 0 while unloaded.
    float FillLength();
    bool IsFillTurned();

    Engine::Node* m_frame;
    Engine::TextureDrawer* m_fill;
    Engine::ParticleEffectSet* m_sparkles;
    Engine::SharedPtr<Engine::ValueF32> m_crop[4];
    float m_current = 0.0f;
    Engine::Vec2 m_size;
};

// A progress bar with a prize peg per reward tier along it; the pegs bob one
// after another in an endless wave.
class TieredProgressBar : public ProgressBar {
    KELVANE_CLASS(TieredProgressBar, ProgressBar)

public:
    // Bob units run at 0.2 a millisecond: a rise and fall takes 360 units and a
    // peg starts again 500 units after its start.
    static constexpr float kBobUnitsPerMs = 0.2f;
    static constexpr float kBobLength = 360.0f;
    static constexpr float kBobPeriod = 500.0f;
    static constexpr float kBobHeight = 8.0f;
    static constexpr float kPegSpacing = 100.0f;

    struct PegMilestone {
        Button* peg;
        float timer;
        bool active;
        Engine::Vec3 rest;
        bool operator==(const PegMilestone&) const = default;
    };

    // The bar's width and height are those of its frame and fill together.
    TieredProgressBar(Engine::TextureDrawer* _fill, Engine::Node* _frame);

    void UpdateFill(uint32_t _dt) override;

    // The peg takes no touches, shows the tier's reward amount on its
    // "reward_amount" label (hidden once reached), its "image_tick" once reached
    // and the tier's picture on "image_prize", and stands at goal / maximum of
    // the width from the left end, above the bar. It starts bobbing 100 units
    // after the peg before it.
    void AddPeg(Button* _peg, const RewardTier& _tier, bool _reached, int32_t _maximum);
    // The milestone rests at _position with its timer at _index x 100; one bob
    // step places the peg.
    void SetPegRest(uint32_t _index, const Engine::Vec3& _position);

    const Engine::Array<PegMilestone>& GetMilestones() const { return m_milestones; }
    float GetBarWidth() const { return float(m_width); }

    bool m_repeat = true;

private:
    static void BobStep(PegMilestone& _milestone, float _dt);

    int32_t m_width;
    int32_t m_height;
    Engine::Array<PegMilestone> m_milestones;
};

} // namespace Kelvane::Fizzgrove
