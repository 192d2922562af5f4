/*
 * Fetches timelines by asset id from the current application's asset manager. An id yields a
 * timeline only when the asset exists and is of the timeline class; FindTimeline adds an error log
 * on top of that look-up.
 */
#include "source/game/Characters/LoadedTimeline.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Timeline/FlashAnimationData.h"

#include <cstdio>

namespace Kelvane::Fizzgrove {

Engine::FlashAnimationData* GetLoadedTimeline(uint32_t _assetId)
{
    Engine::Application* application = Engine::Application::s_current;
    if (application == nullptr)
        return nullptr;
    // Look-ups fall through to the next id above a missing one: ask for this id only.
    Engine::AssetManager& assets = application->GetAssetManager();
    Engine::Object* asset = assets.HasAsset(_assetId) ? assets.GetAsset(_assetId) : nullptr;
    // An asset of another class under this id counts as not loaded too, so the cast only meets
    // timelines.
    return Engine::IsInstanceOf<Engine::FlashAnimationData>(asset) ? static_cast<Engine::FlashAnimationData*>(asset)
                                                                   : nullptr;
}

Engine::FlashAnimationData* FindTimeline(uint32_t _assetId, const char* _user)
{
    Engine::FlashAnimationData* data = GetLoadedTimeline(_assetId);
    if (data == nullptr) {
        char text[128];
        // A long _user is cut to fit the buffer, terminator included.
        std::snprintf(text, sizeof(text), "%s: timeline 0x%08X is not loaded; nothing is drawn", _user, _assetId);
        Engine::LogError(text);
    }
    return data;
}

} // namespace Kelvane::Fizzgrove
