#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/Object.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class Button;
class PulseNode;
class TextLabel;
class Widget;

// What the lives block reads of the player's profile, which sits above the HUD; the
// application sets it. Without one the block shows no lives and no countdown.
class ILivesSource {
public:
    virtual ~ILivesSource() = default;
    virtual uint32_t GetLives() = 0;
    virtual bool IsUnlimitedLivesActive() = 0;
    // 0 when no unlimited period runs.
    virtual uint32_t GetUnlimitedLivesSecondsLeft() = 0;
    // 0 when the lives are full.
    virtual uint64_t GetTimeToNextLife() = 0;
    // One of the win-streak tiers earned is the extra-life reward.
    virtual bool HasEarnedExtraLifeTier() = 0;
    // Ends an unlimited period whose time is up (the lives are then full).
    virtual void UpdateUnlimitedLives() = 0;
};

// The lives block of the HUD's top bar: the number of lives, the countdown to the next
// one (or the full-lives word), the add button, and the remaining time of an unlimited
// period in place of the number. Its widgets belong to the HUD's layout; the HUD makes
// the block when the layout loads and deletes it before the layout goes.
class LiveshudSection : public Engine::Object {
    KELVANE_CLASS(LiveshudSection, Object)

public:
    static constexpr uint32_t kFullLives = 5;

    LiveshudSection();
    ~LiveshudSection() override;

    // Finds the lives button and its widgets below _topNode. The button opens the lives shop
    // while a life can be added; with full or unlimited lives it says so in an alert.
    void Bind(Engine::Node* _topNode);
    // Advances the pulses. The add button shows only below five lives without an unlimited
    // period.
    void Update(uint32_t _frameTime);
    // One quick throb of the heart "icon" (200 ms up to 1.3 and back), as lives arrive.
    void PulseIcon();
    // One slow swell of the unlimited heart (1500 ms up to 3 and back), as an unlimited
    // period is bought.
    void PulseHeart();
    // The heart "icon"'s sparkles, emitting for 100 ms.
    void PlayParticles();
    // One burst of the unlimited heart's sparkles: a single 100 ms step of emission at once.
    void BurstHeartParticles();
    // The number or the unlimited heart, and the time text.
    void RefreshTimer();
    // Nothing is written before the first update has chosen the mode.
    void SetLivesText(uint32_t _lives);
    // 0: at most five lives; 1: more, shown as "+" and the extra number.
    void SetExtraMode(int32_t _mode);
    int32_t GetExtraMode() const { return m_ExtraMode; }
    // "icon" in world space; (0, 0, 0) before Bind.
    Engine::Vec3 GetIconPosition() const;
    // The heart "icon"; null before Bind.
    Widget* GetIcon() const { return m_Icon; }
    Button* GetLivesButton() const { return m_LivesButton; }
    // Null before Bind.
    PulseNode* GetIconPulse() const { return m_IconPulse.get(); }
    PulseNode* GetHeartPulse() const { return m_HeartPulse.get(); }
    Engine::ParticleEffectSet* GetIconParticles() const { return m_IconParticles.Get(); }
    Engine::ParticleEffectSet* GetHeartParticles() const { return m_HeartParticles.Get(); }

    static inline ILivesSource* s_source = nullptr;
    // Makes an idle sparkle set at _scale; set by the game, whose particle effects sit above
    // the HUD. Without it the block has no sparkles.
    static inline Engine::ParticleEffectSet* (*s_makeSparkles)(float _scale) = nullptr;

    // "m:ss" of the milliseconds to the next life, minutes unwrapped ("75:00").
    static Engine::String FormatNextLifeTime(uint64_t _milliseconds);
    // "h:mm" with the days counted in the hours, or "m:ss" below an hour.
    static Engine::String FormatUnlimitedTime(uint32_t _seconds);
    // The number shown for _lives in _mode: "+2" for seven in mode 1, at most "5" in mode 0.
    static Engine::String FormatLivesAmount(uint32_t _lives, int32_t _mode);

private:
    void OnLivesButtonClicked(const Engine::String& _button);
    // Below five lives without an unlimited period.
    bool CanAddLives() const;
    // The profile's lives; without a source, the number the HUD wrote last.
    uint32_t Lives() const;

    Engine::Node* m_TopNode = nullptr;
    Button* m_LivesButton = nullptr;
    Widget* m_AddButton = nullptr;
    Widget* m_ExtraHeart = nullptr;
    Widget* m_MaxExtraHeart = nullptr;
    Engine::SharedPtr<TextLabel> m_AmountText;
    Engine::SharedPtr<TextLabel> m_TimeText;
    Widget* m_ExtraAmountText = nullptr;
    Widget* m_Icon = nullptr;
    Widget* m_InfiniteHeart = nullptr;
    std::unique_ptr<PulseNode> m_IconPulse;
    std::unique_ptr<PulseNode> m_HeartPulse;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_IconParticles;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_HeartParticles;
    int32_t m_ExtraMode = -1;
    uint32_t m_LastLives = 0;
};

} // namespace Kelvane::Fizzgrove
