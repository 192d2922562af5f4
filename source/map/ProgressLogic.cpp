#include "source/map/ProgressLogic.h"

#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"

namespace Kelvane::Fizzgrove {

ProgressLogic& ProgressLogic::GetInstance()
{
    static ProgressLogic instance;
    return instance;
}

TQNPlayer* ProgressLogic::GetPlayer()
{
    if (!m_player) {
        m_player = new TQNPlayer(m_world);
        m_player->Load();
        GameServicesManager::GetInstance().SetPlayer(m_player.Get());
    }
    return m_player.Get();
}

void ProgressLogic::ResetPlayer()
{
    GameServicesManager::GetInstance().SetPlayer(nullptr);
    m_player = Engine::SharedPtr<TQNPlayer>();
}

void ProgressLogic::SavePlayer()
{
    if (!m_player)
        return;
    // Transactions a stored cloud copy holds are not kept for the next one.
    m_player->RemoveProcessedTransactions();
    m_player->Save();
    m_player->RequestCloudSync();
}

void ProgressLogic::ResetWorldModel()
{
    ResetPlayer();
    m_world = WorldDataModel();
}

} // namespace Kelvane::Fizzgrove
