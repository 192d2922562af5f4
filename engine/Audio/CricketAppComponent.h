#pragma once

#include "engine/Application/AppComponent.h"
#include "engine/Collections/Array.h"
#include "engine/Core/String.h"

#include <AL/alc.h>

namespace Kelvane::AudioKit {
class Mixer;
class Sound;
} // namespace Kelvane::AudioKit

namespace Kelvane::Engine {

// Streamed music through the audio kit: starts the kit, routes one music stream
// through the "streams" mixer under "externalMusic" under the master, and holds the
// kit's output while the application is inactive.
class CricketAppComponent : public AppComponent {
    KELVANE_CLASS(CricketAppComponent, AppComponent)

public:
    // The kit plays on _output when given (an output the caller keeps open longer, as a test's
    // loopback), else on the sound effects' output (OpenAlDevice), which it holds until its end.
    explicit CricketAppComponent(ALCcontext* _output = nullptr);
    ~CricketAppComponent() override;
    CricketAppComponent(const CricketAppComponent&) = delete;
    CricketAppComponent& operator=(const CricketAppComponent&) = delete;

    void Update() override;

    // Starts the Ogg Vorbis file (an engine path) with the loop count (-1 for ever,
    // 0 once). 0 when it started; -1 while music is already set (StopAll first) or
    // when the file cannot be streamed.
    int PlayMusic(const String& _path, int _loopCount);
    void StopAll();
    // True while a music stream plays (paused or not); false once a stream that does not
    // loop has played out.
    bool IsMusicPlaying() const;
    void PauseAll();
    void ResumeAll();
    float GetMasterVolume() const;
    void SetMasterVolume(float _volume);

private:
    void OnBecomeActive();
    void OnResignActive();
    void SetAllPaused(bool _paused);

    bool m_bHoldsEffectsOutput;
    AudioKit::Mixer* m_pStreamsMixer;
    AudioKit::Mixer* m_pExternalMusicMixer;
    // Entry 0 is the music slot, null while no music is set.
    Array<AudioKit::Sound*> m_Sounds;
};

} // namespace Kelvane::Engine
