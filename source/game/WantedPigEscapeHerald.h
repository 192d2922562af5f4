#pragma once
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <functional>

namespace Kelvane::Fizzgrove {

// The wanted pig running away when a level of the "Wanted_Pigs" event is lost. A
// pig of skeleton type plays its escape on its own skeleton group; any other pig
// shows the event's escape timeline. The loss waits for the herald, so a herald
// that cannot play hands back at once: nothing would ever report its end.
class WantedPigEscapeHerald final : public Engine::FlashPlayerNode::IAnimationListener {
public:
    // Builds the herald in _layer at the screen's centre and plays it; _onFinished
    // runs once when it ends, or before this returns when there is nothing to show.
    // Returns the herald's node (_layer owns it), or null.
    Engine::Node* Show(Engine::Node* _layer, std::function<void()> _onFinished);

    // The timeline herald ended: it hides and the player's profile is sent.
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

private:
    Engine::Node* ShowSkeleton(Engine::Node* _layer, int32_t _pigKind, std::function<void()>& _onFinished);
    Engine::Node* ShowTimeline(Engine::Node* _layer, uint32_t _assetId, std::function<void()>& _onFinished);

    std::function<void()> m_onTimelineFinished;
};

} // namespace Kelvane::Fizzgrove
