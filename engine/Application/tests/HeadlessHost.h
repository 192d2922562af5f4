#pragma once
#include "engine/Application/AppDelegate.h"
#include "engine/Core/FrameClock.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"

#include <string>

namespace Kelvane::Engine::Testing {

// Opens _host as a small offscreen view with the source tree's assets as the
// bundle; false, with the reason, where this machine has no offscreen context.
inline bool OpenHeadlessHost(Host::HostApplication& _host, std::string& _error)
{
    Host::ViewConfig config;
    config.headless = true;
    config.width = 32;
    config.height = 32;
    if (!_host.Open(config, _error))
        return false;
    UseAssetsAsBundle();
    return true;
}

// Ends what _delegate launched and puts the frame clock back for the next test.
inline void EndDelegate(AppDelegate* _delegate)
{
    if (_delegate != nullptr && AppDelegate::GetApplication() != nullptr)
        _delegate->WillTerminate();
    SetTickSource(nullptr);
    ResetFrameClock();
}

} // namespace Kelvane::Engine::Testing
