#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/SharedPtr.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class TextLabel;

// The clock of a timed level in the level's HUD: a round face of eight slices
// around the seconds left. The slices turn from blue through orange to dud and
// shrink away one by one as the time runs out, and pulse outwards in a wave that
// quickens as it gets short; at 10 s or fewer each change turns the number dud
// and swells it once. It first counts up from 0 to the level's time over 5 s.
// The HUD owns it; its container is the first child of the parent it is given.
class TimerView {
public:
    static constexpr uint32_t kCountUpMs = 5000;
    static constexpr int32_t kWarningSeconds = 10;
    static constexpr uint32_t kFaceTexture = 0x7C1A3F01;
    static constexpr uint32_t kSliceTexture = 0x7C1A3F02;
    static constexpr int32_t kSliceCount = 8;

    // One slice of the face: hidden, growing, shown or shrinking over 250 ms.
    class FaceSlice {
    public:
        enum eState : int32_t { eState_Hidden, eState_Growing, eState_Shown, eState_Shrinking };
        static constexpr int32_t kStateMs = 250;
        static constexpr float kShownScale = 0.8f;

        FaceSlice(Engine::Node* _container, float _angle, float _offsetX, float _offsetY);
        virtual ~FaceSlice();
        FaceSlice(const FaceSlice&) = delete;
        FaceSlice& operator=(const FaceSlice&) = delete;

        // Grows when wanted and not there, shrinks when there and not wanted.
        void Want(bool _wanted);
        void SetRadius(float _radius);
        void SetColour(const Engine::Colour& _colour);
        void Update(uint32_t _dtMs);
        int32_t GetState() const { return m_state; }
        Engine::TextureDrawer* GetSprite() const { return m_sprite.Get(); }

    private:
        Engine::SharedPtr<Engine::TextureDrawer> m_sprite;
        int32_t m_state = eState_Shown;
        int32_t m_stateMs = 0;
        float m_angle;
        float m_offsetX;
        float m_offsetY;
    };

    TimerView(Engine::Node* _parent, int32_t _totalSeconds);
    virtual ~TimerView();
    TimerView(const TimerView&) = delete;
    TimerView& operator=(const TimerView&) = delete;

    void Update(uint32_t _dtMs);
    // The seconds left; no change shows before the first update.
    void SetTime(int32_t _seconds);
    // The start count-up ends on the total time.
    void StopCountUp();

    int32_t GetShownSeconds() const { return m_shown; }
    bool IsCountingUp() const { return m_countingUp; }
    bool IsPulsing() const { return m_pulsing; }
    // The wave's period in ms: faster as the time gets short, 250 at the quickest.
    float GetWavePeriod() const;
    const FaceSlice& GetSlice(int32_t _index) const { return *m_slices[size_t(_index)]; }
    TextLabel* GetLabel() const { return m_label.Get(); }
    Engine::Node* GetNode() const { return m_container.Get(); }
    // The slices' colour at the fraction _fraction of the total time left.
    static Engine::Colour FaceColour(float _fraction);

private:
    void ApplySlices(float _fraction);

    Engine::SharedPtr<Engine::Node> m_container;
    Engine::SharedPtr<Engine::TextureDrawer> m_face;
    std::array<std::unique_ptr<FaceSlice>, kSliceCount> m_slices;
    Engine::SharedPtr<TextLabel> m_label;
    int32_t m_total;
    int32_t m_shown = -1;
    uint32_t m_countUpMs = 0;
    uint32_t m_waveMs = 0;
    uint32_t m_pulseMs = 0;
    bool m_countingUp = true;
    bool m_holdNumber = false;
    bool m_pulsing = false;
};

} // namespace Kelvane::Fizzgrove
