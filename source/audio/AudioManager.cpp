/*
 * Keeps clips and groups by sound id, and beside them a map from each channel to the clip or group
 * last started on it. PlaySound starts a sound at once or queues it; Update follows the player's
 * switches, then counts the queued delays down, then moves the music fade. Stopping a sound and
 * asking whether it plays go through the channel map, so they find what Start recorded. Music is
 * driven by the requested, current and previous track, with -1 for none. The ambience is an
 * ordinary looping effect whose id and playing flag are kept separately.
 */
#include "source/audio/AudioManager.h"

#include "engine/Audio/AudioClip.h"
#include "engine/Audio/MusicHelper.h"
#include "engine/Audio/SoundChannels.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "source/audio/AudioClipGroup.h"
#include "source/audio/SoundTables.h"
#include "source/state/LocalDataStore.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kSource = "source/audio/AudioManager";
constexpr int32_t kEffectGain = 256;
// Stored for the channel by the clip; playback does not read it.
constexpr int32_t kClipRate = 65536;
constexpr int32_t kFullVolume = 256;
// The fades run a ramp from 0 to this value; the fade-out four times as fast.
constexpr float kRampTarget = 0.1f;
// Multiplies the frame time given to the ramp: a 16 ms frame moves the fade-out by 64.
constexpr uint32_t kFadeOutSpeed = 4;

std::string EffectPath(const char* _name)
{
    return std::string("audio/sfx/") + _name;
}

void StartRamp(Engine::CountUpValue& _ramp)
{
    _ramp.current = 0.0f;
    _ramp.target = kRampTarget;
    _ramp.finished = false;
}

void SoundSwitched(bool _on)
{
    AudioManager::GetInstance().SetSoundEnabled(_on);
}

// The store below tells the manager of its sound switch from the start, making it if need be.
[[maybe_unused]] const bool s_soundSwitchedSet = (LocalDataStore::s_soundSwitched = &SoundSwitched, true);

AudioManager* s_instance = nullptr;
// Set by DestroyInstance until Reopen.
bool s_closed = false;

} // namespace

AudioManager& AudioManager::GetInstance()
{
    // Once closed, late callers still get a valid object, but one without clips.
    if (s_instance == nullptr)
        s_instance = s_closed ? new AudioManager(false) : new AudioManager(true);
    return *s_instance;
}

void AudioManager::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
    s_closed = true;
}

void AudioManager::Reopen()
{
    // A manager that is in normal use is left alone. Only after DestroyInstance is the soundless
    // one thrown away, so that the next GetInstance registers the defaults.
    if (!s_closed)
        return;
    delete s_instance;
    s_instance = nullptr;
    s_closed = false;
}

AudioManager::AudioManager(bool _defaults)
{
    if (!_defaults)
        return;
    RegisterDefaultSounds();
    CreateDefaultGroups();
}

AudioManager::~AudioManager()
{
    // Channels are stopped while their clips still exist; the clips are deleted last.
    ClearAmbience();
    for (const auto& [channel, clip] : m_channels) {
        if (Fizzgrove::SoundChannels::IsChannelPlaying(channel))
            Fizzgrove::SoundChannels::StopChannel(channel);
    }
    m_channels.clear();
    m_clips.DeleteAll();
}

void AudioManager::RegisterDefaultSounds()
{
    for (const SoundTables::Effect& effect : SoundTables::Effects()) {
        // The field is a set of flags, so one effect can belong to the start and to the level
        // load.
        if (effect.when & SoundTables::kStart)
            RegisterClip(effect.id, EffectPath(effect.name).c_str(), kEffectGain);
    }
}

void AudioManager::CreateDefaultGroups()
{
    // In id order, so that the groups that hold a group find it made.
    for (int32_t id = SoundTables::kFirstDefaultGroup; id <= SoundTables::kLastDefaultGroup; ++id) {
        if (id == SoundTables::kPigBounceGroup)
            continue;
        AudioClipGroup* group = CreateClipGroup(id);
        for (const SoundTables::Effect& effect : SoundTables::Effects()) {
            if (effect.group == id)
                group->AddClip(effect.id);
        }
        for (const SoundTables::NestedGroup& nested : SoundTables::NestedGroups()) {
            if (nested.id == id)
                group->AddClip(nested.member);
        }
    }
}

bool AudioManager::RegisterClip(int32_t _id, const char* _path, int32_t _gain)
{
    // Checked before the clip is built, so a taken id costs no file load and keeps its sound.
    if (m_clips.ContainsKey(uint32_t(_id)))
        return false;
    auto* clip = new AudioClip(Engine::String(_path), kClipRate, _gain);
    if (!clip->IsReady()) {
        delete clip;
        return false;
    }
    // From here the map owns the clip, and UnloadSound or the destructor deletes it.
    m_clips.Insert(uint32_t(_id), clip);
    return true;
}

AudioClipGroup* AudioManager::CreateClipGroup(int32_t _id)
{
    if (m_clips.ContainsKey(uint32_t(_id))) {
        Engine::LogError(("sound id " + std::to_string(_id) + " is taken: its new group is not stored").c_str());
        // This replaces the group handed out for the previous taken id, so a caller must not keep
        // the returned pointer beyond filling it.
        m_unstoredGroup = std::make_unique<AudioClipGroup>(*this, _id);
        return m_unstoredGroup.get();
    }
    auto* group = new AudioClipGroup(*this, _id);
    m_clips.Insert(uint32_t(_id), group);
    return group;
}

IAudioClip* AudioManager::FindClip(int32_t _id) const
{
    IAudioClip* clip = nullptr;
    m_clips.TryGetValue(uint32_t(_id), clip);
    return clip;
}

bool AudioManager::Start(int32_t _id, int32_t _playOnce)
{
    IAudioClip* clip = FindClip(_id);
    if (clip == nullptr)
        return false;
    const int channel = clip->Play(_playOnce != 0);
    // For a group the channel is recorded under the group and not under the member that played,
    // which is why StopSound works with the group's id. A new sound on a reused channel overwrites
    // the old entry.
    if (channel >= 0)
        m_channels[channel] = clip;
    return true;
}

bool AudioManager::PlaySound(int32_t _id, bool _pausesWithGame, int32_t _delayMs, int32_t _playOnce)
{
    // With sound off a delayed request is refused as well, not queued for later.
    if (!m_soundEnabled || FindClip(_id) == nullptr)
        return false;
    if (_delayMs != 0) {
        // Any delay other than 0 goes this way, so a negative one plays in the next UpdatePending.
        m_pending.Add(DelayedClip{_id, _delayMs, _playOnce, _pausesWithGame});
        return true;
    }
    return Start(_id, _playOnce);
}

void AudioManager::StopSound(int32_t _id)
{
    const IAudioClip* clip = FindClip(_id);
    if (clip == nullptr)
        return;
    // One id can hold several channels, so the whole map is searched; erase returns the next entry
    // to go on from.
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (it->second != clip) {
            ++it;
            continue;
        }
        // Entries stay in the map after a sound has ended by itself, so the channel may already be
        // silent.
        if (Fizzgrove::SoundChannels::IsChannelPlaying(it->first))
            Fizzgrove::SoundChannels::StopChannel(it->first);
        it = m_channels.erase(it);
    }
}

void AudioManager::UnloadSound(int32_t _id)
{
    IAudioClip* clip = FindClip(_id);
    if (clip == nullptr)
        return;
    // Has to come before the delete: it finds the clip through the id and removes the channel
    // entries that point to it.
    StopSound(_id);
    delete clip;
    m_clips.RemoveKey(uint32_t(_id));
    // The ambience can also be unloaded by its plain id. Forgetting it here lets a later
    // SetAmbience with the same id register it again.
    if (_id == m_ambienceId) {
        m_ambienceId = -1;
        m_ambiencePlaying = false;
    }
}

bool AudioManager::IsSoundPlaying(int32_t _id) const
{
    const IAudioClip* clip = FindClip(_id);
    if (clip == nullptr)
        return false;
    for (const auto& [channel, played] : m_channels) {
        if (played == clip && Fizzgrove::SoundChannels::IsChannelPlaying(channel))
            return true;
    }
    return false;
}

void AudioManager::Update(uint32_t _dtMs)
{
    // While paused, switch changes wait, delays do not count down and a fade stands still.
    if (m_paused)
        return;
    const LocalDataStore& settings = LocalDataStore::GetInstance();
    // Called only on a change, because it also starts or stops the ambience.
    if (m_soundEnabled != settings.IsSoundOn())
        SetSoundEnabled(settings.IsSoundOn());
    if (m_musicEnabled != settings.IsMusicOn()) {
        m_musicEnabled = settings.IsMusicOn();
        Engine::MusicHelper::SetMusicVolume(m_musicEnabled ? kFullVolume : 0);
    }
    UpdatePending(_dtMs);
    UpdateMusic(_dtMs);
}

void AudioManager::UpdatePending(uint32_t _dtMs)
{
    if (m_pending.GetCount() == 0)
        return;
    Engine::Array<DelayedClip> waiting;
    for (DelayedClip entry : m_pending) {
        // Signed 64-bit arithmetic lets the result go below zero instead of wrapping. A delay of
        // 100 with 40 ms frames leaves 60, then 20, then -20, and the sound starts in the third
        // frame.
        const int64_t remaining = int64_t(entry.delay) - int64_t(_dtMs);
        if (remaining <= 0) {
            // A sound that falls due while sound is off is dropped, not kept until it is on again.
            if (m_soundEnabled)
                Start(entry.soundId, entry.playOnce);
            continue;
        }
        if (m_gameRunning || !entry.pausesWithGame)
            entry.delay = int32_t(remaining);
        waiting.Add(entry);
    }
    m_pending = waiting;
}

void AudioManager::SetMusicLevel(float _level)
{
    // While music is off the fades still run, but they must not raise the volume that Update has
    // set to 0. A level of 0.5 gives 128.
    if (m_musicEnabled)
        Engine::MusicHelper::SetMusicVolume(int32_t(float(kFullVolume) * _level));
}

void AudioManager::UpdateMusic(uint32_t _dtMs)
{
    // Equal tracks mean that no change is pending, so only the fade-in of the current track may be
    // left to run.
    if (m_requestedTrack == m_currentTrack) {
        if (m_fadeIn.finished)
            return;
        m_fadeIn.Update(float(_dtMs));
        // The ramp value is divided by its target to get a level from 0 to 1: 0.05 of 0.1 is half
        // volume.
        SetMusicLevel(m_fadeIn.current / kRampTarget);
        return;
    }
    m_fadeOut.Update(float(kFadeOutSpeed * _dtMs));
    SetMusicLevel(1.0f - m_fadeOut.current / kRampTarget);
    if (m_fadeOut.finished) {
        // This makes the current track equal to the requested one, so the next Update takes the
        // fade-in branch above.
        StartMusicNow(m_requestedTrack);
        StartRamp(m_fadeIn);
    }
}

void AudioManager::RequestTrack(int32_t _track)
{
    // Also clears the finished flag left by the last change, which UpdateMusic reads to decide
    // when to switch tracks.
    StartRamp(m_fadeOut);
    m_requestedTrack = _track;
}

void AudioManager::PlayMusic(int32_t _track)
{
    if (_track != m_requestedTrack)
        RequestTrack(_track);
}

void AudioManager::PlayPreviousMusic()
{
    // A request for -1 would end in StartMusicNow, whose assertion accepts only real track
    // numbers.
    if (m_previousTrack != -1 && m_previousTrack != m_requestedTrack)
        RequestTrack(m_previousTrack);
}

void AudioManager::StartMusicNow(int32_t _track)
{
    if (_track == m_currentTrack)
        return;
    if (m_currentTrack != -1)
        Engine::MusicHelper::StopMusic();
    KELVANE_ASSERT(_track >= 0 && _track < SoundTables::kTrackCount, kSource);
    const int32_t loops = _track == SoundTables::kLevelFailedTrack ? 0 : -1;
    Engine::MusicHelper::PlayMusicFile(SoundTables::TrackPath(_track), loops);
    // Saved before the current track is overwritten. If 5 follows 2, the previous track is 2;
    // PlayPreviousMusic then leads back to 2 and makes 5 the previous one.
    m_previousTrack = m_currentTrack;
    m_currentTrack = _track;
}

void AudioManager::StopMusic()
{
    if (m_currentTrack != -1)
        Engine::MusicHelper::StopMusic();
    m_currentTrack = -1;
    m_previousTrack = -1;
    // If an old request stayed here, UpdateMusic would see it differ from the current track and
    // start it after a fade.
    m_requestedTrack = -1;
}

void AudioManager::SetSoundEnabled(bool _on)
{
    // Set before StartAmbience, which goes through PlaySound and would be refused while the flag
    // is still false.
    m_soundEnabled = _on;
    if (_on)
        StartAmbience();
    else
        StopAmbience();
}

void AudioManager::Pause()
{
    m_paused = true;
    Engine::MusicHelper::PauseMusic();
    // The ambience id is kept, so Resume can start the same loop again.
    StopAmbience();
    Fizzgrove::SoundChannels::SuspendAudio();
}

void AudioManager::Resume()
{
    m_paused = false;
    Engine::MusicHelper::SetMusicVolume(Engine::MusicHelper::GetMusicVolume());
    Engine::MusicHelper::ResumeMusic();
    // The effects' context first: a loop started without it would never sound.
    Fizzgrove::SoundChannels::ResumeAudio();
    StartAmbience();
}

void AudioManager::SetAmbience(int32_t _id)
{
    // Choosing the same area again must not interrupt a loop that is already playing.
    if (_id == m_ambienceId)
        return;
    if (m_ambienceId != -1)
        ClearAmbience();
    m_ambienceId = _id;
    const auto ambiences = SoundTables::Ambiences();
    // With ambiences from 191 on, id 193 is index 2. An id outside the table is still remembered,
    // but no clip is registered for it here.
    const int32_t index = _id - SoundTables::kFirstAmbience;
    if (index >= 0 && index < int32_t(ambiences.size()))
        RegisterClip(_id, EffectPath(ambiences[size_t(index)]).c_str(), kEffectGain);
}

void AudioManager::StartAmbience()
{
    // With no ambience chosen the id is -1, which has no clip, so PlaySound returns false and the
    // flag stays false. The same happens while sound is off, and a later call tries again.
    if (!m_ambiencePlaying)
        m_ambiencePlaying = PlaySound(m_ambienceId, false, 0, 0);
}

void AudioManager::StopAmbience()
{
    if (!m_ambiencePlaying)
        return;
    StopSound(m_ambienceId);
    m_ambiencePlaying = false;
}

void AudioManager::ClearAmbience()
{
    if (m_ambienceId == -1)
        return;
    StopAmbience();
    UnloadSound(m_ambienceId);
    // UnloadSound resets these fields only if a clip was stored under the id; this covers an
    // ambience that has none.
    m_ambienceId = -1;
    m_ambiencePlaying = false;
}

void AudioManager::LoadLevelIntroSound(int32_t _id)
{
    const auto intros = SoundTables::Intros();
    const int32_t index = _id - SoundTables::kFirstIntro;
    if (index >= 0 && index < int32_t(intros.size()))
        RegisterClip(_id, EffectPath(intros[size_t(index)]).c_str(), kEffectGain);
}

void AudioManager::LoadLevelSounds()
{
    // The clips come before the groups, because AddClipUnique passes over an id that is not stored
    // yet.
    for (const SoundTables::Effect& effect : SoundTables::Effects()) {
        if (effect.when & SoundTables::kLevel)
            RegisterClip(effect.id, EffectPath(effect.name).c_str(), kEffectGain);
    }
    for (const int32_t groupId : SoundTables::LevelGroups()) {
        IAudioClip* clip = FindClip(groupId);
        // The cast below is valid only for a group, while the id may be free or hold a plain clip.
        if (!Engine::IsInstanceOf<AudioClipGroup>(clip))
            continue;
        auto* group = static_cast<AudioClipGroup*>(clip);
        for (const SoundTables::Effect& effect : SoundTables::Effects()) {
            if (effect.group == groupId)
                group->AddClipUnique(effect.id);
        }
    }
}

void AudioManager::LoadRewardSounds()
{
    // The list gives only ids; the file name comes from the effect table, and an id missing there
    // registers nothing.
    for (const int32_t id : SoundTables::RewardSounds()) {
        for (const SoundTables::Effect& effect : SoundTables::Effects()) {
            if (effect.id == id)
                RegisterClip(id, EffectPath(effect.name).c_str(), kEffectGain);
        }
    }
}

} // namespace Kelvane::Fizzgrove
