#pragma once

#include "platform/host/FlatQuad.h"
#include "platform/host/HostApplication.h"

namespace Kelvane::Game {

// What the game shows until the engine's scene exists: a square that follows the last touch,
// lit while a finger is down. It runs the display link while the app is active.
class TestPicture : public Host::IAppDelegate, public Host::IDisplayLinkTarget, public Host::ITouchListener
{
public:
    explicit TestPicture(Host::HostApplication& _host) : m_host(_host) {}

    bool DidFinishLaunching() override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void WillTerminate() override;
    void Tick(const Host::DisplayLinkTime& _time) override;

    void OnTouchBegan(float _x, float _y) override;
    void OnTouchMoved(float _x, float _y) override;
    void OnTouchEnded(float _x, float _y) override;

private:
    Host::HostApplication& m_host;
    Host::FlatQuad m_quad;
    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_held = false;
};

} // namespace Kelvane::Game
