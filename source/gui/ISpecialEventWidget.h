#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class Dialog;
class EventCollectionProperties;
class Scene;

// What an event screen hands its widgets: its layout, the event's dialog in it
// and the event's properties.
struct EventContext {
    Scene* scene = nullptr;
    Dialog* dialog = nullptr;
    const EventCollectionProperties* properties = nullptr;
};

// A widget of the event screens, set up once from the screen's layout and
// updated every frame.
class ISpecialEventWidget {
public:
    virtual ~ISpecialEventWidget() = default;
    virtual void Setup(const EventContext& _context) = 0;
    virtual void Update(uint32_t _frameTime) = 0;
    virtual void SetVisible(bool _visible) = 0;
};

} // namespace Kelvane::Fizzgrove
