#pragma once
#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// The bottom HUD section's boost bar asks and tells the level through this, in
// slot order. Kinds are bubble kinds; boosts power-up ids.
class IGameBottomHudSectionCB {
public:
    // A boost may be used now.
    virtual bool CanUseBoost() = 0;
    virtual void UseFireball(bool _free) = 0;
    virtual void UseCrusher(bool _free) = 0;
    virtual void UseRainbow(bool _free) = 0;
    // Toggles the long aim.
    virtual void UseTalonarEye(bool _free, bool _fromButton) = 0;
    virtual void OnBoostChosen(int32_t _boost, int32_t _button) = 0;
    virtual int32_t GetLoadedKind() = 0;
    virtual int32_t GetNextKind() = 0;
    virtual bool IsKindQueued(int32_t _kind) = 0;
    virtual bool HasFreeQueuedBubble() = 0;
    virtual bool IsTalonarEyeFree() = 0;
    virtual bool IsLoadedBubbleFree() = 0;
    virtual bool CheckSpawnerBubbles() = 0;
    // The level answers 0.
    virtual int32_t GetReservedBoostState() = 0;
    virtual void RestoreReplacedBubble() = 0;
    virtual void RemoveQueuedBoost(int32_t _kind) = 0;
    virtual void CloseSettingsPanel() = 0;
    virtual bool IsTalonarEyeActive() = 0;
    virtual void OnTalonarEyeUsed() = 0;
    virtual bool IsLauncherUnlocked() = 0;
    virtual bool IsBossTurn() = 0;
    // A boost bought in play: it flies from _item (the shop's picture of it, which
    // the level takes over; null for none) to the launcher, which waits for it.
    virtual void OnBoostBought(int32_t _powerUpId, Engine::Node* _item) = 0;

protected:
    ~IGameBottomHudSectionCB() = default;
};

} // namespace Kelvane::Fizzgrove
