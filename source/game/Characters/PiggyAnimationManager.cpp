/*
 * Fills a timeline animation manager with the groups of one pig when it is constructed. The pig
 * index picks the pack, and the pack and size pick the ids.
 */
#include "source/game/Characters/PiggyAnimationManager.h"

#include "engine/Core/Class.h"
#include "source/game/Characters/AnimationNames.h"
#include "source/game/Characters/PigMetaData.h"
#include "source/game/Characters/PigPack.h"

namespace Kelvane::Fizzgrove {

// The skeleton factory recognises this class by the address returned here, so there must be just
// one object.
const Engine::Class* PiggyAnimationManager::StaticClass()
{
    static const Engine::Class s_class("PiggyAnimationManager", nullptr);
    return &s_class;
}

PiggyAnimationManager::PiggyAnimationManager(Engine::Node* _root, const Engine::Vec2& _offset, int32_t _pigIndex,
                                             bool _small)
    : AnimationGroupManager(_root, kTimeline, std::string(), 1.0f), m_offset(_offset), m_pigIndex(_pigIndex)
{
    const std::string pack = GetPigPackName(_pigIndex);
    // The upper bound is inclusive, since eAnimation_SpitBubble has ids of its own. Groups the
    // pack does not list return an empty array and are never registered.
    for (int32_t group = eAnimation_Idle; group <= eAnimation_SpitBubble; ++group) {
        for (const uint32_t id : GetPigAnimationIds(pack, group, _small, 0))
            GetImplementation()->AddAnimation(group, id, -1);
    }
}

} // namespace Kelvane::Fizzgrove
