/*
 * Shows the escape of the current wanted pig on a layer and runs the caller's callback once the
 * showing is over. Show picks a skeleton or a timeline by the pig's asset value. Whichever starts
 * takes the callback over; if neither can start, Show runs it itself, so the game goes on without
 * the picture. A timeline's end arrives in OnAnimationFinished, a skeleton's in the completion
 * object given to its animation.
 */
#include "source/game/WantedPigEscapeHerald.h"

#include "engine/Core/Log.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/Characters/SpineObjectFactory.h"
#include "source/game/Characters/PigPack.h"
#include "source/game/WantedPigHeraldCompletion.h"
#include "source/map/ProgressLogic.h"

#include <cstdio>
#include <string>
#include <utility>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kWantedPigsEvent = "Wanted_Pigs";
// The pig asset value of a pig drawn as a skeleton.
constexpr int32_t kSkeletalPig = 1;
// Wanted pigs are pig kinds 8 on, in wanted order.
constexpr int32_t kFirstWantedPigKind = 8;
// The skeleton's escape animation; it plays to its first end.
constexpr int kEscapeAnimation = 3;
constexpr int kPlaysUntilEnd = 0;
// The table of the event's assets holding each pig's escape timeline.
constexpr int32_t kEscapeTimelineTable = 0;
const Engine::Vec2 kHeraldPosition(320.0f, 480.0f);

void HandBack(std::function<void()>& _onFinished)
{
    // The function is emptied before it is called, so it cannot run a second time, and a new one
    // stored during the call is not wiped afterwards.
    if (_onFinished)
        std::exchange(_onFinished, nullptr)();
}

} // namespace

Engine::Node* WantedPigEscapeHerald::Show(Engine::Node* _layer, std::function<void()> _onFinished)
{
    // A callback still held from an earlier timeline is dropped without being called.
    m_onTimelineFinished = nullptr;
    Engine::Node* herald = nullptr;
    if (const auto* wanted = GetCurrentEventAs<EventWantedPigsProperties>(kWantedPigsEvent)) {
        const int32_t pig = GetWantedPigIndex();
        // Wanted pig 2, for example, is pig kind 10 when drawn as a skeleton.
        herald = wanted->GetPigAssetValue(pig) == kSkeletalPig
                     ? ShowSkeleton(_layer, pig + kFirstWantedPigKind, _onFinished)
                     : ShowTimeline(_layer, wanted->GetCurrentPigValue(kEscapeTimelineTable), _onFinished);
    }
    // A showing that started has already emptied the callback, so this does nothing. Otherwise the
    // callback runs here, before the caller receives the null result.
    HandBack(_onFinished);
    return herald;
}

Engine::Node* WantedPigEscapeHerald::ShowSkeleton(Engine::Node* _layer, int32_t _pigKind,
                                                  std::function<void()>& _onFinished)
{
    Engine::SharedPtr<Engine::SpineGroup> group(
        SpineGroupFactoryMethod(PiggyAnimationManager::StaticClass(), _pigKind));
    const std::string name = GetPigPackName(_pigKind);
    Engine::SpineObject* pig = group->GetSkeleton(name);
    // Animation 3 needs a count of at least 4. The check comes before the layer or the callback is
    // touched, so on failure Show still has the callback to run.
    if (pig == nullptr || !pig->IsLoaded() || pig->GetAnimationCount() <= kEscapeAnimation) {
        Engine::LogError(("wanted pig escape: skeleton " + name + " is missing or has no animation " +
                          std::to_string(kEscapeAnimation) + "; the loss goes on without it")
                             .c_str());
        return nullptr;
    }
    _layer->AddChild(group.Get());
    group->SetPosition(kHeraldPosition);
    group->SetVisible(true);
    // Taking the callback out of the caller's variable is what tells Show that the showing has
    // started.
    pig->PlayAnimation(kEscapeAnimation, kPlaysUntilEnd,
                       WantedPigHeraldCompletion(group.Get(), std::exchange(_onFinished, nullptr)));
    return group.Get();
}

Engine::Node* WantedPigEscapeHerald::ShowTimeline(Engine::Node* _layer, uint32_t _assetId,
                                                  std::function<void()>& _onFinished)
{
    // Id 0 stands for no timeline and gets its own message, apart from an id whose timeline is not
    // loaded.
    if (_assetId == 0) {
        Engine::LogError("wanted pig escape: the event names no escape timeline for this pig; the loss goes on without it");
        return nullptr;
    }
    if (GetLoadedTimeline(_assetId) == nullptr) {
        char id[16];
        std::snprintf(id, sizeof(id), "0x%08X", _assetId);
        Engine::LogError((std::string("wanted pig escape: timeline ") + id + " is not loaded; the loss goes on without it")
                             .c_str());
        return nullptr;
    }
    // The node reports its end to this herald, so the herald has to live until the timeline has
    // finished.
    Engine::SharedPtr<Engine::FlashPlayerNode> node(new FlashPlayerNodeAnimation(_assetId, false, this));
    _layer->AddChild(node.Get());
    node->SetPosition(kHeraldPosition);
    m_onTimelineFinished = std::exchange(_onFinished, nullptr);
    return node.Get();
}

void WantedPigEscapeHerald::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    // Without a player the sync is skipped, but the callback below still runs.
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->RequestCloudSync();
    // The node is hidden, not removed, and this comes before the callback because the node is not
    // touched after that.
    _node->SetVisible(false);
    HandBack(m_onTimelineFinished);
}

} // namespace Kelvane::Fizzgrove
