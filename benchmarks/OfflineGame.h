#pragma once
#include "engine/Core/Platform.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/application/FGApplication.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

// The offline game over the built bundle (KELVANE_BUNDLE) at _width x _height, initialised;
// null without a headless GL context.
inline std::unique_ptr<Kelvane::Fizzgrove::FGApplication> StartOfflineGame(
    const Kelvane::Engine::Testing::TempFolders& _folders, uint32_t _width, uint32_t _height)
{
    using namespace Kelvane;
    if (Engine::Testing::GetHeadlessView() == nullptr)
        return nullptr;
    unsetenv("KELVANE_SERVER_URL");
    Engine::Platform::File::SetFolders(Engine::String((_folders.Documents().string() + "/").c_str()),
                                       Engine::String((_folders.Caches().string() + "/").c_str()), KELVANE_BUNDLE);
    // Started by the game's window, the renderer would take the small offscreen view's size for
    // the screen's, and every game after the process's first would lay out for that.
    Engine::Platform::InitialiseGraphics();
    Engine::SetScreenSize(_width, _height);
    auto app = std::make_unique<Fizzgrove::FGApplication>();
    app->Initialise();
    return app;
}
