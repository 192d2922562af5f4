// One frame of a full board (11 x 22 bubbles over the eight colours) as the level runs it:
// the scene's update and the building of its draw calls, with 20 live particle sets (ten
// pops, ten shot trails). The game draws every bubble through a graphics node (root,
// sprite, shine, layers); the reference draws the same bubbles as plain texture drawers.
// Budget: 0.6 ms. The GL draws of the flushed frame are a counter.
#include "benchmarks/QuickRun.h"
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "platform/host/GLView.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/effects/ParticleEffectLibrary.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using namespace Kelvane;
using namespace Kelvane::Engine;
using Fizzgrove::BubbleBase;
using Fizzgrove::BubbleGraphicsNode;
using Fizzgrove::ParticleEffectLibrary;

constexpr int32_t kColumns = 11;
constexpr int32_t kRows = 22;
constexpr int32_t kParticleSets = 20;
constexpr uint64_t kFrameMs = 16;
constexpr double kBudgetMs = 0.6;

// Simulated time in milliseconds. RunFrames moves it 16 per frame, so animation depends on the
// frame count and not on the machine's speed; it carries on from one benchmark to the next.
uint64_t s_clockMs = 1000;

uint64_t FrameClock()
{
    return s_clockMs;
}

// The built bundle's Level pack in a running application over an offscreen view.
Testing::WindowlessApplication* OpenBundle()
{
    // Set up once, on the first call, and shared by both benchmarks. A failed view is remembered
    // as null too, so later calls do not try again.
    static Testing::WindowlessApplication* s_app = [] {
        Host::ViewConfig config;
        config.headless = true;
        config.width = 640;
        config.height = 960;
        std::string error;
        // Static, because the platform is handed the raw pointer below and the view has to outlive
        // this lambda.
        static std::unique_ptr<Host::GLView> s_view = Host::GLView::Create(config, error);
        if (s_view == nullptr)
            return static_cast<Testing::WindowlessApplication*>(nullptr);
        Platform::File::SetFolders(String(), String(), String(KELVANE_BUNDLE));
        Platform::SetGLView(s_view.get());
        Platform::InitialiseGraphics();
        AssetManager::ChooseAssetScale(640);
        auto* app = new Testing::WindowlessApplication(String("board benchmark"));
        app->Retain();
        app->GetAssetManager().LoadPackfile("locale/EN/Level");
        // RunFrames flushes this same queue after rendering, so it has to be the current one
        // before a scene is drawn.
        DrawCallQueue::SetCurrent(&app->GetDrawCalls());
        SetTickSource(&FrameClock);
        return app;
    }();
    return s_app;
}

// Odd rows sit half a cell (29) to the right: row 0, column 0 gives (29, 29) and row 1, column 0
// gives (58, 79).
Vec2 CellCentre(int32_t _row, int32_t _column)
{
    return Vec2(29.0f + 58.0f * float(_column) + (_row % 2 == 1 ? 29.0f : 0.0f), 29.0f + 50.0f * float(_row));
}

// Ten pops and ten trails that keep emitting, the trails sweeping across the board.
void AddParticles(Node& _scene)
{
    const ParticleEffectLibrary* library = ParticleEffectLibrary::GetInstance();
    for (int32_t i = 0; i < kParticleSets; ++i) {
        // The row is (2 * i) % 22, so it is even for every set: i = 13 gives row 4, column 2.
        const Vec2 at = CellCentre(2 * i % kRows, i % kColumns);
        // Pops take the even places and trails the odd ones; MoveTrails tells them apart by this
        // order alone.
        ParticleEffectSet* set = i % 2 == 0 ? Fizzgrove::CreatePopEffect(library, at, 0x99B2A8CD, 1.0f)
                                            : library->CreateTrail(at, 0x837B6787, ParticleEffectLibrary::eTrailFireball);
        _scene.AddChild(set);
    }
}

void MoveTrails(Node& _scene, uint64_t _frame)
{
    int32_t i = 0;
    for (Node* child = _scene.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (!IsInstanceOf<ParticleEffectSet>(child))
            continue;
        auto* set = static_cast<ParticleEffectSet*>(child);
        set->m_emitting = true;
        // i counts particle sets, not bubbles; the test uses its value before the increment, the
        // position the value after. In frame 1 the first trail has i = 2 here and gets x = 30 + (7
        // + 80) % 580 = 117. The modulo keeps x within 30 to 609.
        if (i++ % 2 == 1)
            set->m_emitterPosition.x = int16_t(30 + (_frame * 7 + uint64_t(i) * 40) % 580);
    }
}

// Timed: the update and the draw building of a frame; then, untimed, its GL flush.
void RunFrames(benchmark::State& _state, Node& _scene, Testing::WindowlessApplication& _app)
{
    std::chrono::steady_clock::duration total{};
    uint64_t frame = 0;
    uint32_t draws = 0;
    for (auto _ : _state) {
        const auto start = std::chrono::steady_clock::now();
        s_clockMs += kFrameMs;
        Tick();
        ++Node::s_frameNumber;
        ParticleEffectSet::ResetFramePositions();
        MoveTrails(_scene, ++frame);
        _scene.UpdateTree();
        _scene.Render();
        // Taken before PauseTiming, so the cost of pausing stays out of budget_share.
        total += std::chrono::steady_clock::now() - start;
        _state.PauseTiming();
        Platform::BeginFrame();
        Platform::Clear(true, false);
        _app.GetDrawCalls().Flush();
        DrawCall::ResetScratch();
        // Waits until GL is done, so that work left from this frame does not run into the next
        // timed part.
        glFinish();
        // Overwritten each frame: the counter shows the last frame's draws, not a sum.
        draws = Platform::GetDrawStats().draws;
        _state.ResumeTiming();
    }
    // The mean per frame, with a divisor of at least 1 in case no iteration ran. 120 ms over 200
    // frames is 0.6 ms, a budget share of 1.
    const double ms = std::chrono::duration<double, std::milli>(total).count() / double(std::max<int64_t>(1, _state.iterations()));
    _state.counters["GL draws"] = double(draws);
    _state.counters["budget_share"] = ms / kBudgetMs;
}

void BuildAndRun(benchmark::State& _state, const std::function<Node*(int32_t, int32_t)>& _makeBubble)
{
    Testing::WindowlessApplication* app = OpenBundle();
    if (app == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    // The same seed for each run, so that anything drawing on std::rand gets the same sequence in
    // both benchmarks.
    std::srand(1);
    SharedPtr<Node> scene(new Node());
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column)
            scene->AddChild(_makeBubble(row, column));
    AddParticles(*scene);
    RunFrames(_state, *scene, *app);
}

// Colours run from 1 to 8 in the order the bubbles are added, so no two added in succession share
// one: row 0, column 7 is 8, column 8 is 1 again, and row 1, column 0 is 1 + 11 % 8 = 4.
int32_t ColourOf(int32_t _row, int32_t _column)
{
    return 1 + (_row * kColumns + _column) % 8;
}

void BM_BoardOfGraphicsNodes(benchmark::State& _state)
{
    BuildAndRun(_state, [](int32_t _row, int32_t _column) -> Node* {
        auto* node = new BubbleGraphicsNode(true);
        BubbleBase::BubbleType type;
        type.kind = 1;
        type.colour = ColourOf(_row, _column);
        node->SetBubble(CellCentre(_row, _column), type, false, 1.0f, 1.0f);
        return node;
    });
}
BENCHMARK(BM_BoardOfGraphicsNodes)->Unit(benchmark::kMicrosecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

void BM_BoardOfPlainDrawers(benchmark::State& _state)
{
    // Indexed by ColourOf, which starts at 1, so entry 0 only fills the place.
    static const uint32_t kTextures[9] = {0,          0xAD77E6E5, 0xD9886A23, 0x559AE67A, 0xF3480937,
                                          0x6366A45F, 0xED2E8465, 0x77E53D08, 0x5CD9DDDD};
    BuildAndRun(_state, [](int32_t _row, int32_t _column) -> Node* {
        TextureDrawer* drawer = TextureDrawer::Create(kTextures[ColourOf(_row, _column)], 4.0f, 0, -1, false);
        drawer->SetPosition(CellCentre(_row, _column));
        return drawer;
    });
}
BENCHMARK(BM_BoardOfPlainDrawers)->Unit(benchmark::kMicrosecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

} // namespace
