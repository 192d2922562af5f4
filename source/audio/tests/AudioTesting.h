#pragma once

#include "engine/Application/Application.h"
#include "engine/Audio/CricketAppComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove::Tests {

// One frame's time, in milliseconds, for the managers' updates.
constexpr uint32_t kFrame = 16;

// The built bundle's sounds as the game's files, played into OpenAL's wave-file output.
void UseBundleSounds();
// Every sound channel stopped, and the player's switches back on.
void ResetSound();

// An application whose only addition is the music component, for the music helper to find;
// its music plays on _output when given (a test's loopback output).
class MusicApplication : public Engine::Application {
public:
    explicit MusicApplication(ALCcontext* _output = nullptr)
        : Engine::Application("audio tests"), m_music(new Engine::CricketAppComponent(_output))
    {
        AddComponent(m_music);
    }
    Engine::Window* CreateWindow() override { return nullptr; }
    Engine::CricketAppComponent& GetMusic() { return *m_music; }

private:
    Engine::CricketAppComponent* m_music;
};

} // namespace Kelvane::Fizzgrove::Tests
