#pragma once
#include "assets/tests/BundleApplication.h"
#include "engine/Application/tests/WindowlessApplication.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/game/base/IGameBottomHudSectionCB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {

// The test application over the built bundle (Level pack loaded), sounds going to
// OpenAL's wave-file output; made once per program.
inline void UseHudBundle()
{
    AudioKit::Tests::UseWaveOutput();
    ASSERT_NE(Content::Testing::BundleAssets(), nullptr);
}

// An application of its own, for tests that need components but no window;
// the bundle's application runs again once it is gone.
struct WindowlessTestApplication : Engine::Testing::WindowlessApplication {
    WindowlessTestApplication() : WindowlessApplication(Engine::String("hud test")) {}
};

// The level as the boost bar sees it: a loaded kind and a few answers to set, and a
// log of what it was asked to do.
class RecordingLevel : public IGameBottomHudSectionCB {
public:
    bool CanUseBoost() override { return canUse; }
    void UseFireball(bool) override { calls.push_back("fireball"); }
    void UseCrusher(bool) override { calls.push_back("crusher"); }
    void UseRainbow(bool) override { calls.push_back("rainbow"); }
    void UseTalonarEye(bool, bool) override { calls.push_back("eye"); }
    void OnBoostChosen(int32_t, int32_t) override {}
    void OnBoostBought(int32_t _powerUpId, Engine::Node* _item) override
    {
        calls.push_back("bought " + std::to_string(_powerUpId));
        boughtItem = _item;
    }
    int32_t GetLoadedKind() override { return loaded; }
    int32_t GetNextKind() override { return 1; }
    bool IsKindQueued(int32_t) override { return false; }
    bool HasFreeQueuedBubble() override { return false; }
    bool IsTalonarEyeFree() override { return false; }
    bool IsLoadedBubbleFree() override { return false; }
    bool CheckSpawnerBubbles() override { return false; }
    int32_t GetReservedBoostState() override { return 0; }
    void RestoreReplacedBubble() override { calls.push_back("restore"); }
    void RemoveQueuedBoost(int32_t) override {}
    void CloseSettingsPanel() override {}
    bool IsTalonarEyeActive() override { return eyeActive; }
    void OnTalonarEyeUsed() override { calls.push_back("eye used"); }
    bool IsLauncherUnlocked() override { return true; }
    bool IsBossTurn() override { return false; }

    bool canUse = true;
    bool eyeActive = false;
    int32_t loaded = 1;
    std::vector<std::string> calls;
    Engine::Node* boughtItem = nullptr;
};

} // namespace Kelvane::Fizzgrove::Tests
