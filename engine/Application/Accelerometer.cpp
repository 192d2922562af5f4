/*
 * Publishes the last constructed accelerometer component as the shared instance and refreshes its
 * reading at each Update.
 */
#include "engine/Application/Accelerometer.h"

namespace Kelvane::Engine::Accelerometer {

namespace {

Lib* s_instance = nullptr;

// The device's sensor, which this machine lacks.
bool StartSensor()
{
    return false;
}

Vec3 ReadSensor()
{
    return Vec3(0.0f, 0.0f, 0.0f);
}

} // namespace

Lib::Lib()
{
    s_instance = this;
    m_enabled = StartSensor();
}

Lib::~Lib()
{
    // A newer Lib may hold the slot by now, and must keep it.
    if (s_instance == this)
        s_instance = nullptr;
}

void Lib::Update()
{
    m_acceleration = ReadSensor();
}

void Lib::Shutdown()
{
    m_enabled = false;
}

Lib* Lib::GetInstance()
{
    return s_instance;
}

} // namespace Kelvane::Engine::Accelerometer
