#include "source/state/LocalDataStore.h"

#include "source/audio/AudioManager.h"

namespace Kelvane::Fizzgrove {

LocalDataStore& LocalDataStore::GetInstance()
{
    static LocalDataStore s_store;
    return s_store;
}

void LocalDataStore::SetSoundOn(bool _on)
{
    m_isSoundOn = _on;
    AudioManager::GetInstance().SetSoundEnabled(_on);
}

} // namespace Kelvane::Fizzgrove
