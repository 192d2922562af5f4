#pragma once

#include "engine/Application/AppComponent.h"

namespace Kelvane::Fizzgrove {

// Brings the audio manager into the application: added after the other components, its
// Update runs the manager once a frame after them with the frame time in whole
// milliseconds, and the application's going inactive and coming back pause and resume
// it. While it exists, screen and button sounds play through the manager and the clips
// follow the player's sound switch.
class AudioManagerComponent : public Engine::AppComponent {
    KELVANE_CLASS(AudioManagerComponent, Engine::AppComponent)

public:
    AudioManagerComponent();
    ~AudioManagerComponent() override;
    AudioManagerComponent(const AudioManagerComponent&) = delete;
    AudioManagerComponent& operator=(const AudioManagerComponent&) = delete;

    void Update() override;

private:
    void OnBecomeActive();
    void OnResignActive();
};

} // namespace Kelvane::Fizzgrove
