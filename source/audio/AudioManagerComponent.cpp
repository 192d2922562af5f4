/*
 * Connects the application's frame and activity events, and the sound hooks of screens, buttons
 * and clips, to the audio manager. The constructor installs the hooks and listeners and the
 * destructor takes them out again. The manager is fetched through GetInstance on each call and no
 * pointer to it is kept, so it may be destroyed and made anew in between.
 */
#include "source/audio/AudioManagerComponent.h"

#include "engine/Audio/AudioClip.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/FrameClock.h"
#include "source/audio/AudioManager.h"
#include "source/gui/Button.h"
#include "source/gui/GUIScreen.h"
#include "source/state/LocalDataStore.h"

namespace Kelvane::Fizzgrove {

namespace {

void PlayInterfaceSound(int32_t _soundId)
{
    AudioManager::GetInstance().PlaySound(_soundId);
}

bool IsSoundOn()
{
    return LocalDataStore::GetInstance().IsSoundOn();
}

} // namespace

AudioManagerComponent::AudioManagerComponent()
{
    GUIScreen::s_playSound = &PlayInterfaceSound;
    Button::s_playSound = &PlayInterfaceSound;
    AudioClip::SetSoundSwitch(&IsSoundOn);
    Engine::DidBecomeActiveChannel.AddListener(this, &AudioManagerComponent::OnBecomeActive);
    Engine::WillResignActiveChannel.AddListener(this, &AudioManagerComponent::OnResignActive);
}

AudioManagerComponent::~AudioManagerComponent()
{
    // The channels were given this object's address, so the listeners must be gone before it is.
    Engine::DidBecomeActiveChannel.RemoveListener(this, &AudioManagerComponent::OnBecomeActive);
    Engine::WillResignActiveChannel.RemoveListener(this, &AudioManagerComponent::OnResignActive);
    AudioClip::SetSoundSwitch(nullptr);
    Button::s_playSound = nullptr;
    GUIScreen::s_playSound = nullptr;
}

void AudioManagerComponent::Update()
{
    AudioManager::GetInstance().Update(uint32_t(Engine::GetFrameDelta()));
}

void AudioManagerComponent::OnBecomeActive()
{
    AudioManager::GetInstance().Resume();
}

void AudioManagerComponent::OnResignActive()
{
    AudioManager::GetInstance().Pause();
}

} // namespace Kelvane::Fizzgrove
