#include "engine/Graphics/tests/HeadlessGraphics.h"

#include "engine/Graphics/GLRenderer.h"
#include "engine/IO/PlatformFile.h"

#include <dlfcn.h>

#include <string>

namespace Kelvane::Engine::Testing {

void UseAssetsAsBundle()
{
    // By its full path: benchmarks are started from anywhere, tests from the source folder.
    Platform::File::SetFolders(String(), String(), String(KELVANE_ASSETS_DIR));
}

Host::GLView* GetHeadlessView()
{
    static std::unique_ptr<Host::GLView> s_view = [] {
        Host::ViewConfig config;
        config.headless = true;
        config.width = kViewWidth;
        config.height = kViewHeight;
        // The leak checker runs after the EGL loader has unloaded Mesa, whose list of displays
        // holds the ones a web view's engine opened and let go: kept loaded, they stay reachable.
        dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
        std::string error;
        std::unique_ptr<Host::GLView> view = Host::GLView::Create(config, error);
        if (view != nullptr) {
            UseAssetsAsBundle();
            Platform::SetGLView(view.get());
            Platform::InitialiseGraphics();
        }
        return view;
    }();
    // As the host does each frame: a web view's toolkit may have bound a context of its own.
    if (s_view != nullptr)
        s_view->MakeCurrent();
    return s_view.get();
}

Colour ReadPixel(int _x, int _y)
{
    uint8_t rgba[4] = {0, 0, 0, 0};
    glReadPixels(_x, kViewHeight - 1 - _y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Colour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

} // namespace Kelvane::Engine::Testing
