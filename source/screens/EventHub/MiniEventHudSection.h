#pragma once
#include "engine/Core/String.h"
#include "source/screens/EventHub/EventHudSection.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;

// The world map's small event button: the countdown button while the current
// event counts down to its start, the event button with its icon, name and a
// glow while it runs, nothing otherwise. Either button opens the event hub.
class MiniEventHudSection : public EventHudSection {
public:
    static constexpr uint32_t kGlowTexture = 0xF5E8121A;

    // Starts hidden and disabled; follows the event service's changes.
    MiniEventHudSection(Engine::Node* _node, int32_t _anchor);
    ~MiniEventHudSection() override;

    // Shows the button of the current event's state.
    virtual void Refresh();
    void UpdateEventIcon() override;

private:
    void OnButton(const Engine::String& _name);
};

} // namespace Kelvane::Fizzgrove
