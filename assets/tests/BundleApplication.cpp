#include "assets/tests/BundleApplication.h"

#include "assets/tests/BundleTesting.h"
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/FrameClock.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"

#include <string>

namespace Kelvane::Content::Testing {

namespace {

using namespace Engine;

uint64_t s_clockMs = 1000;

uint64_t TestClock()
{
    return s_clockMs;
}

Engine::Testing::WindowlessApplication* App()
{
    static Engine::Testing::WindowlessApplication* s_app = [] {
        if (!UseBuiltBundle())
            return static_cast<Engine::Testing::WindowlessApplication*>(nullptr);
        auto* app = new Engine::Testing::WindowlessApplication(String("bundle tests"));
        app->Retain();
        DrawCallQueue::SetCurrent(&app->GetDrawCalls());
        SetTickSource(&TestClock);
        SetMaxFrameDelta(1000);
        Tick();
        return app;
    }();
    return s_app;
}

} // namespace

AssetManager* BundleAssets()
{
    if (App() == nullptr)
        return nullptr;
    LoadBundlePack("Level");
    return &App()->GetAssetManager();
}

Application* TestApplication()
{
    return BundleAssets() != nullptr ? App() : nullptr;
}

void LoadBundlePack(const char* _name)
{
    if (App() == nullptr)
        return;
    // The game unloads some packs itself (the herald's after its announcement), so ask the
    // manager rather than remember.
    AssetManager& assets = App()->GetAssetManager();
    const String name(("locale/EN/" + std::string(_name)).c_str());
    if (assets.GetPackfileState(name) != AssetManager::kPackLoaded)
        assets.LoadPackfile(name);
}


void StepClock(uint32_t _ms)
{
    // An earlier case may have left the system clock, or a reset one whose next step gives 0:
    // take the test clock back and step it once, so that this step is exactly _ms long.
    // A case's own clock stays.
    if (GetTickSource() == nullptr || GetTickSource() == &TestClock) {
        SetTickSource(&TestClock);
        SetMaxFrameDelta(1000);
    }
    Tick();
    s_clockMs += _ms;
    Tick();
    ++Node::s_frameNumber;
    ParticleEffectSet::ResetFramePositions();
}

void StepFrame(uint32_t _ms, Node& _root)
{
    StepClock(_ms);
    _root.UpdateTree();
}

uint32_t DrawFrame(Node& _root)
{
    ++Node::s_frameNumber;
    // A window a test made and closed shuts the shared view's graphics down with it.
    Platform::InitialiseGraphics();
    Platform::SetClearColour(Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
    Platform::BeginFrame();
    Platform::Clear(true, false);
    Platform::ResetDrawStats();
    ParticleEffectSet::ResetFramePositions();
    _root.Render();
    App()->GetDrawCalls().Flush();
    DrawCall::ResetScratch();
    return Platform::GetDrawStats().draws;
}

} // namespace Kelvane::Content::Testing
