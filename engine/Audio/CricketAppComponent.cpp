/*
 * Plays one streamed music track through the audio kit, on the output shared with the sound
 * effects or on one the caller passes. The constructor obtains the output, starts the kit, builds
 * the mixers and creates the empty music slot; PlayMusic fills that slot and StopAll empties it.
 * Application activity events suspend and resume the whole kit, apart from the pausing of single
 * sounds.
 */
#include "engine/Audio/CricketAppComponent.h"

#include "engine/Audio/OpenAlDevice.h"
#include "engine/Core/EventChannel.h"
#include "engine/IO/PlatformFile.h"
#include "platform/audio/AudioKit.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Sound.h"

#include <filesystem>

namespace Kelvane::Engine {

namespace {

// The kit streams from real files: the first folder of the path's scheme that has it.
// Files inside the mounted archives cannot be streamed.
String LocateStream(const String& _path)
{
    namespace File = Platform::File;
    const int32_t scheme = File::GetScheme(_path);
    // A search path tries documents, then caches, then the bundle, so a file in documents hides
    // one of the same name in the bundle. Any other scheme gives at most one candidate.
    const bool search = scheme == File::kSchemeSearch;
    String candidates[3];
    int count = 0;
    if (search || scheme == File::kSchemeDocuments)
        candidates[count++] = File::ResolvePath(_path, File::kSchemeDocuments);
    if (search || scheme == File::kSchemeCaches)
        candidates[count++] = File::ResolvePath(_path, File::kSchemeCaches);
    if (search || scheme == File::kSchemeBundle)
        candidates[count++] = File::GetBundlePath() + File::ResolvePath(_path, File::kSchemeBundle);
    // With an error code, is_regular_file returns false for a path it cannot examine instead of
    // throwing.
    std::error_code error;
    for (int i = 0; i < count; ++i) {
        if (std::filesystem::is_regular_file(candidates[i].CStr(), error))
            return candidates[i];
    }
    // Nothing found: the path goes on unchanged, and PlayMusic returns -1 if the kit then gives it
    // no sound.
    return _path;
}

} // namespace

CricketAppComponent::CricketAppComponent(ALCcontext* _output)
    : m_bHoldsEffectsOutput(_output == nullptr)
{
    // The music plays on the sound effects' output, which stays open while either holds it: a
    // second device would cost its own mixer (about 9 MB of voices) for the same speakers.
    AudioKit::Config config;
    if (m_bHoldsEffectsOutput) {
        // Acquire counts this holder even when it returns false, so the destructor's Release is
        // balanced either way. With sound off the context is null and the kit starts with soundOff
        // set.
        config.soundOff = !Fizzgrove::OpenAlDevice::Acquire();
        _output = Fizzgrove::OpenAlDevice::GetContext();
    }
    config.streamOnOwnThread = true;
    config.output = _output;
    AudioKit::Init(config);
    m_pExternalMusicMixer = AudioKit::Mixer::NewMixer("externalMusic", AudioKit::Mixer::GetMaster());
    m_pStreamsMixer = AudioKit::Mixer::NewMixer("streams", m_pExternalMusicMixer);
    DidBecomeActiveChannel.AddListener(this, &CricketAppComponent::OnBecomeActive);
    WillResignActiveChannel.AddListener(this, &CricketAppComponent::OnResignActive);
    // Creates entry 0, which PlayMusic and IsMusicPlaying index without checking the count.
    m_Sounds.Add(nullptr);
}

CricketAppComponent::~CricketAppComponent()
{
    // The channels hold this object's address, so it must be off them before its members go.
    DidBecomeActiveChannel.RemoveListener(this, &CricketAppComponent::OnBecomeActive);
    WillResignActiveChannel.RemoveListener(this, &CricketAppComponent::OnResignActive);
    // Users go before what they use: sounds before mixers, the child mixer before its parent, and
    // the kit before the output it plays on.
    for (AudioKit::Sound* sound : m_Sounds) {
        if (sound != nullptr)
            sound->Destroy();
    }
    m_Sounds.Clear();
    m_pStreamsMixer->Destroy();
    m_pExternalMusicMixer->Destroy();
    AudioKit::Shutdown();
    if (m_bHoldsEffectsOutput)
        Fizzgrove::OpenAlDevice::Release();
}

void CricketAppComponent::Update()
{
    AudioKit::Update();
}

int CricketAppComponent::PlayMusic(const String& _path, int _loopCount)
{
    // A track that has played out still fills the slot, so StopAll is needed before the next one
    // even after silence.
    if (m_Sounds[0] != nullptr)
        return -1;
    AudioKit::Sound* sound =
        AudioKit::Sound::NewStreamSound(LocateStream(_path).CStr(), AudioKit::PathType::FileSystem, 0, 0, nullptr);
    if (sound == nullptr)
        return -1;
    m_Sounds[0] = sound;
    sound->SetMixer(m_pStreamsMixer);
    sound->SetLoopCount(_loopCount);
    sound->Play();
    return 0;
}

void CricketAppComponent::StopAll()
{
    // Iterates by reference so that the null lands in the array; the entry itself stays for the
    // next PlayMusic.
    for (AudioKit::Sound*& sound : m_Sounds) {
        if (sound == nullptr)
            continue;
        sound->Stop();
        sound->Destroy();
        sound = nullptr;
    }
}

bool CricketAppComponent::IsMusicPlaying() const
{
    return m_Sounds[0] != nullptr && m_Sounds[0]->IsPlaying();
}

void CricketAppComponent::PauseAll()
{
    SetAllPaused(true);
}

void CricketAppComponent::ResumeAll()
{
    SetAllPaused(false);
}

void CricketAppComponent::SetAllPaused(bool _paused)
{
    for (AudioKit::Sound* sound : m_Sounds) {
        if (sound != nullptr)
            sound->SetPaused(_paused);
    }
}

float CricketAppComponent::GetMasterVolume() const
{
    return AudioKit::Mixer::GetMaster()->GetVolume();
}

void CricketAppComponent::SetMasterVolume(float _volume)
{
    AudioKit::Mixer::GetMaster()->SetVolume(_volume);
}

void CricketAppComponent::OnBecomeActive()
{
    AudioKit::Resume();
}

void CricketAppComponent::OnResignActive()
{
    AudioKit::Suspend();
}

} // namespace Kelvane::Engine
