#pragma once

#include "engine/Collections/Array.h"
#include "engine/Collections/Map.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "source/gui/IGameComponent.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Kelvane::Fizzgrove {

class AudioClipGroup;
class IAudioClip;

// The sound ids played through AudioManager::PlaySound, 0 to 348: character voices 0-55,
// pig voices 56-95, effects, level intros 180-188, ambiences 191-211 and the variation
// groups 286-337.
enum SoundFx : int32_t {};

// The game's one sound manager. Effects are clips or variation groups stored by sound id
// (the manager owns them) and played on the engine's 24 sound channels; music is one
// stream of the audio kit with a short fade between tracks; an area's ambience loops among
// the effects. The player's switches "isSoundOn" and "isMusicOn" are followed every
// Update, which the application calls once a frame after its components. Main thread only.
class AudioManager : public IGameComponent {
public:
    // The process's manager, made on first use with the default sounds and groups.
    static AudioManager& GetInstance();
    // Destroys the manager and its sounds, which hold the audio output open; the application
    // does it as it ends. Until Reopen, a manager GetInstance makes meanwhile (a screen torn
    // down after it) has no sounds, so the output stays closed.
    static void DestroyInstance();
    // The next GetInstance makes a manager with its sounds again; an application starting.
    static void Reopen();

    // Registers the default effects and groups; a manager of one's own is for tests. With
    // _defaults false it has no sounds at all, for the teardown after DestroyInstance.
    explicit AudioManager(bool _defaults = true);
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Follows the switches, plays the delayed sounds that fall due and runs the music fade.
    void Update(uint32_t _dtMs) override;

    // Loads "<path>.wav" at the gain (1/256 steps) under the id. False, leaving the id as
    // it was, when the id is taken or the file cannot be played.
    bool RegisterClip(int32_t _id, const char* _path, int32_t _gain);
    // An empty group stored under the id, for the caller to fill. Under a taken id the
    // stored entry stays and the group returned is stored nowhere: members added to it
    // reach no sound.
    AudioClipGroup* CreateClipGroup(int32_t _id);
    IAudioClip* FindClip(int32_t _id) const;

    // True when accepted: queued when _delayMs is not 0 (it falls due in the Update that
    // takes it to 0 or below), else started (also when no channel was free). False while
    // sound is off or for a free id. _playOnce 0 loops until stopped.
    bool PlaySound(int32_t _id, bool _pausesWithGame = false, int32_t _delayMs = 0, int32_t _playOnce = 1);
    // Stops what was started through this id (a group's sounds, not a member played by
    // its own id).
    void StopSound(int32_t _id);
    // Stops and deletes the id's clip or group (never a group's members).
    void UnloadSound(int32_t _id);
    bool IsSoundPlaying(int32_t _id) const;

    void SetSoundEnabled(bool _on);
    bool IsSoundEnabled() const { return m_soundEnabled; }
    // The in-level pause: delayed sounds that pause with the game keep their delay.
    void SetGameRunning(bool _running) { m_gameRunning = _running; }
    // Around interruptions (the application going inactive, adverts): music, ambience and
    // the effects' audio context stop and come back.
    void Pause();
    void Resume();
    bool IsPaused() const { return m_paused; }

    // Chooses an area's ambience (191-211 register their loop) without starting it.
    void SetAmbience(int32_t _id);
    void StartAmbience();
    void StopAmbience();
    void ClearAmbience();
    int32_t GetAmbience() const { return m_ambienceId; }
    bool IsAmbiencePlaying() const { return m_ambiencePlaying; }

    // Registers an intro voice (180-188) when it is not yet.
    void LoadLevelIntroSound(int32_t _id);
    // The level-load effects and every group's full membership.
    void LoadLevelSounds();
    void LoadRewardSounds();

    // Asks for a track (0-11): the current one fades out, then the new one fades in.
    void PlayMusic(int32_t _track);
    void PlayPreviousMusic();
    void StopMusic();
    int32_t GetCurrentTrack() const { return m_currentTrack; }
    int32_t GetRequestedTrack() const { return m_requestedTrack; }

    uint32_t GetPendingCount() const { return m_pending.GetCount(); }

private:
    struct DelayedClip {
        int32_t soundId;
        int32_t delay;
        int32_t playOnce;
        bool pausesWithGame;

        bool operator==(const DelayedClip&) const = default;
    };

    void RegisterDefaultSounds();
    void CreateDefaultGroups();
    // Plays the stored clip and records its channel; false for a free id.
    bool Start(int32_t _id, int32_t _playOnce);
    void UpdatePending(uint32_t _dtMs);
    void UpdateMusic(uint32_t _dtMs);
    void StartMusicNow(int32_t _track);
    // Music volume in 1/256 steps, only while music is on.
    void SetMusicLevel(float _level);
    void RequestTrack(int32_t _track);

    int32_t m_ambienceId = -1;
    bool m_paused = false;
    int32_t m_currentTrack = -1;
    int32_t m_previousTrack = -1;
    int32_t m_requestedTrack = -1;
    bool m_soundEnabled = true;
    bool m_musicEnabled = true;
    bool m_gameRunning = false;
    bool m_ambiencePlaying = false;
    Engine::CountUpValue m_fadeOut;
    Engine::CountUpValue m_fadeIn;
    Engine::Array<DelayedClip> m_pending;
    Engine::Map<uint32_t, IAudioClip*> m_clips;
    std::map<int32_t, IAudioClip*> m_channels;
    // Handed out for group ids that are taken; emptied each time.
    std::unique_ptr<AudioClipGroup> m_unstoredGroup;
};

} // namespace Kelvane::Fizzgrove
