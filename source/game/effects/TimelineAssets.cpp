/*
 * Looks up a timeline animation by id and checks its type before the cast, so an id that belongs
 * to another kind of asset is logged and answered with null.
 */
#include "source/game/effects/TimelineAssets.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Timeline/FlashAnimationData.h"

#include <cstdio>

namespace Kelvane::Fizzgrove {

Engine::FlashAnimationData* FindTimelineAnimation(uint32_t _id, const char* _user)
{
    Engine::AssetManager* manager = Engine::TextureDrawer::GetAssetManager();
    Engine::Object* asset = manager != nullptr ? manager->GetAsset(_id) : nullptr;
    if (Engine::IsInstanceOf<Engine::FlashAnimationData>(asset))
        return static_cast<Engine::FlashAnimationData*>(asset);
    char line[160];
    // snprintf cuts a long _user to fit the buffer and still ends the string.
    std::snprintf(line, sizeof(line), "%s: timeline animation 0x%08X is not loaded; nothing is drawn", _user, _id);
    Engine::LogError(line);
    return nullptr;
}

} // namespace Kelvane::Fizzgrove
