#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/Vector.h"

namespace Kelvane::Engine::Accelerometer {

// Every application's first component. There is no accelerometer here: starting
// it reports false and the reading stays (0, 0, 0).
class Lib : public AppComponent {
    KELVANE_CLASS(Lib, AppComponent)

public:
    Lib();
    ~Lib() override;

    void Update() override;
    void Shutdown() override;

    // The current accelerometer, null when there is none.
    static Lib* GetInstance();
    const Vec3& GetAcceleration() const { return m_acceleration; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled;
    Vec3 m_acceleration{0.0f, 0.0f, 0.0f};
};

} // namespace Kelvane::Engine::Accelerometer
