/*
 * Does all its work once, on entry; the extra sound bank is loaded only for levels that use it,
 * and the pig cap is reset for the new level.
 */
#include "source/game/GameInitilisationState.h"

#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/PigSoundBank.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

namespace Kelvane::Fizzgrove {

void GameInitilisationState::OnEnter(Game* _game)
{
    ClientSideAnalytics::GetInstance().LevelStart();
    AudioManager& audio = AudioManager::GetInstance();
    if (_game->UsesLevelKindSounds())
        PigSoundBank::Load(audio);
    audio.LoadLevelSounds();
    BubbleBase::ResetPigCap();
}

} // namespace Kelvane::Fizzgrove
