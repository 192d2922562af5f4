/*
 * Adds user counting on top of the engine's pack loading. Every successful load raises a pack's
 * count, and UnloadPackIfLoaded lowers it until the last user lets the pack go. The engine's own
 * pack state, not the count, decides whether a pack is loaded.
 */
#include "source/game/base/GameAssetManager.h"

#include "engine/Application/Application.h"
#include "source/game/base/GameHelper.h"

namespace Kelvane::Fizzgrove {

GameAssetManager* GameAssetManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? dynamic_cast<GameAssetManager*>(&application->GetAssetManager()) : nullptr;
}

void GameAssetManager::LoadPackfile(const Engine::String& _path)
{
    if (GetPackfileState(_path) != kPackLoaded) {
        // A count left by a pack unloaded some other way starts over.
        m_loadCounts.erase(_path.CStr());
        AssetManager::LoadPackfile(_path);
        // A pack that is not there is not counted: it is not loaded.
        if (GetPackfileState(_path) != kPackLoaded)
            return;
    }
    // A missing entry starts at zero, so the first load leaves a count of 1 and a second makes it
    // 2.
    ++m_loadCounts[_path.CStr()];
}

void GameAssetManager::UnloadAll(const Engine::String& _path)
{
    m_loadCounts.erase(_path.CStr());
    AssetManager::UnloadAll(_path);
}

bool GameAssetManager::IsPackLoaded(int32_t _pack) const
{
    const Engine::String path = GameHelper::GetResourcePackPath(_pack);
    // A pack number that yields an empty path counts as not loaded, which also makes
    // UnloadPackIfLoaded ignore it.
    return !path.IsEmpty() && GetPackfileState(path) == kPackLoaded;
}

void GameAssetManager::UnloadPackIfLoaded(int32_t _pack)
{
    if (!IsPackLoaded(_pack))
        return;
    const Engine::String path = GameHelper::GetResourcePackPath(_pack);
    const auto found = m_loadCounts.find(path.CStr());
    // From a count of 2, the first release leaves 1 and keeps the pack; the next falls through and
    // unloads it. A loaded pack without a count is unloaded at once.
    if (found != m_loadCounts.end() && found->second > 1) {
        --found->second;
        return;
    }
    UnloadAll(path);
}

uint32_t GameAssetManager::GetLoadCount(const Engine::String& _path) const
{
    const auto found = m_loadCounts.find(_path.CStr());
    return found != m_loadCounts.end() ? found->second : 0;
}

} // namespace Kelvane::Fizzgrove
