#pragma once
#include "engine/Core/Class.h"

namespace Kelvane::Engine {

// A long-lived service of the application: one Update and one Render a frame
// (the frame time is read from the engine clock), one Shutdown at termination.
// Each class has its own descriptor, so the application can find it by class.
class AppComponent : public Object {
    KELVANE_CLASS(AppComponent, Object)

public:
    virtual void Render() {}
    virtual void Shutdown() {}
    virtual void Update() {}
};

} // namespace Kelvane::Engine
