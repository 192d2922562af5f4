/*
 * Forwards music calls to the running application's CricketAppComponent and converts its results
 * and volume scale. The component is looked up on every call, so no pointer is left over when the
 * application changes.
 */
#include "engine/Audio/MusicHelper.h"

#include "engine/Application/Application.h"
#include "engine/Audio/CricketAppComponent.h"

namespace Kelvane::Engine::MusicHelper {

namespace {

CricketAppComponent* FindComponent()
{
    return Application::s_current != nullptr ? Application::s_current->GetComponent<CricketAppComponent>() : nullptr;
}

} // namespace

bool PlayMusicFile(const String& _path, int32_t _loopCount)
{
    CricketAppComponent* component = FindComponent();
    // PlayMusic reports success as 0, which becomes true here; its -1 becomes false.
    return component != nullptr && component->PlayMusic(_path, _loopCount) == 0;
}

void StopMusic()
{
    if (CricketAppComponent* component = FindComponent())
        component->StopAll();
}

void PauseMusic()
{
    if (CricketAppComponent* component = FindComponent())
        component->PauseAll();
}

void ResumeMusic()
{
    if (CricketAppComponent* component = FindComponent())
        component->ResumeAll();
}

// The kit carries music only, so its master stage is the music's volume.
int32_t GetMusicVolume()
{
    const CricketAppComponent* component = FindComponent();
    // The cast drops the fraction: 0.5 gives 128, while 0.3 gives 76.8 and so 76.
    return component != nullptr ? int32_t(component->GetMasterVolume() * 256.0f) : 0;
}

void SetMusicVolume(int32_t _volume)
{
    // The inverse scale, so 128 sets 0.5; the value is not clamped here.
    if (CricketAppComponent* component = FindComponent())
        component->SetMasterVolume(float(_volume) / 256.0f);
}

} // namespace Kelvane::Engine::MusicHelper
