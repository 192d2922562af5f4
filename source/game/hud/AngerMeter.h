#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class AngerMeterModel;
class AngerMeterView;
class Button;
class IAngerMeterDelegate;

// The bird-power gauge the level owns: matches step it up through a table of
// values, misses reset it, and full it turns into the bird's power. While at
// least half charged (or just reset from half or more) and the launcher is
// free, pressing it offers the refill. Reports through the delegate (the level).
class AngerMeter : public Crosslane_Legacy::SignalListener {
public:
    static constexpr int32_t kMaxSteps = 6;
    // The almost-full look from this value.
    static constexpr float kAlmostFull = 9.25f;

    // _fillTexture: the bird's own gauge fill (0 keeps the layout's).
    AngerMeter(Engine::Node* _parent, int32_t _powerKind, const Engine::Vec2& _position, int32_t _birdKind,
               uint32_t _fillTexture);
    ~AngerMeter();
    AngerMeter(const AngerMeter&) = delete;
    AngerMeter& operator=(const AngerMeter&) = delete;

    int32_t GetPowerKind() const;
    int32_t GetBirdKind() const { return m_birdKind; }
    int32_t GetSteps() const;
    bool IsCharged() const;
    bool IsAvailable() const;
    float GetValue() const;
    Engine::Vec2 GetTargetPoint() const;
    // The invisible button over the bird, active exactly when the meter may be activated.
    Button* GetHitBox() const { return m_hitBox.Get(); }

    // Follows the delegate's launcher lock signal from now on.
    void SetDelegate(IAngerMeterDelegate* _delegate);
    void SetAvailable(bool _available);
    void ForceHint();
    // Each frame, with the engine's frame time.
    void Refresh();
    void Refresh(uint32_t _dtMs);
    // Does nothing once charged.
    void StepUp();
    void ResetOnMiss();
    void FillToMax();
    void Empty();
    void SetValue(float _value);
    bool CanActivate() const;
    void RefreshHighlight();

    AngerMeterView& GetView() const { return *m_view; }

private:
    void OnLauncherLock(bool _locked, uint32_t _bits);
    void OnPressed();
    void OnPressedNamed(const Engine::String&) { OnPressed(); }
    // The refill popup's signals, passed on while this meter lives (the popup outlives the level).
    void OnRefillBought(int32_t);
    void OnRefillClosed();

    std::unique_ptr<AngerMeterModel> m_model;
    std::unique_ptr<AngerMeterView> m_view;
    Engine::SharedPtr<Button> m_hitBox;
    IAngerMeterDelegate* m_delegate = nullptr;
    int32_t m_birdKind;
    bool m_blocked = true;
    bool m_highlight = false;
};

} // namespace Kelvane::Fizzgrove
