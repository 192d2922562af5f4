// Frames of 5,000 sprite-sized quads drawn offscreen: built into the frame's draw
// calls and flushed to GL. The engine packs them into one call (one strip draw);
// the naive path gives every quad a GL draw of its own, through the same
// renderer; the scene-graph path draws 5,000 coloured-quad nodes, whose calls of
// one material the flush joins into strips.
#include "benchmarks/QuickRun.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/Material.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "platform/host/GLView.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Kelvane::Engine;

// A hundred in the quick run.
const int kQuads = Amount(5000, 100);
constexpr float kSide = 64.0f; // a typical sprite picture
constexpr int kViewWidth = 480;
constexpr int kViewHeight = 800;

Kelvane::Host::GLView* View()
{
    static std::unique_ptr<Kelvane::Host::GLView> s_view = [] {
        Kelvane::Host::ViewConfig config;
        config.headless = true;
        config.width = kViewWidth;
        config.height = kViewHeight;
        std::string error;
        auto view = Kelvane::Host::GLView::Create(config, error);
        if (view != nullptr) {
            Platform::File::SetFolders(String(), String(), String(KELVANE_ASSETS_DIR));
            Platform::SetGLView(view.get());
            Platform::InitialiseGraphics();
        }
        return view;
    }();
    return s_view.get();
}

Vec2 QuadOrigin(int _i)
{
    return Vec2(float((_i * 37) % (kViewWidth - 64)), float((_i * 53) % (kViewHeight - 64)));
}

Colour QuadColour(int _i)
{
    return Colour(uint8_t(_i * 7), uint8_t(_i * 13), uint8_t(_i * 29), uint8_t(255));
}

void WriteQuad(Vec2* _positions, Colour* _colours, int _i)
{
    const Vec2 o = QuadOrigin(_i);
    _positions[0] = o;
    _positions[1] = Vec2(o.x + kSide, o.y);
    _positions[2] = Vec2(o.x, o.y + kSide);
    _positions[3] = Vec2(o.x + kSide, o.y + kSide);
    for (int k = 0; k < 4; ++k)
        _colours[k] = QuadColour(_i);
}

// One frame: start, clear, build, flush, reset; glFinish keeps the driver's queue short.
template <typename Build>
void Frames(benchmark::State& _state, Build _build)
{
    if (View() == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    DrawCallQueue queue;
    DrawCallQueue::SetCurrent(&queue);
    for (auto _ : _state) {
        Platform::BeginFrame();
        Platform::Clear(true, false);
        _build();
        queue.Flush();
        DrawCall::ResetScratch();
        glFinish();
    }
    _state.counters["GL draws"] = double(Platform::GetDrawStats().draws);
    DrawCallQueue::SetCurrent(nullptr);
}

void BM_OneCallForAllQuads(benchmark::State& _state)
{
    const MaterialTable materials;
    Frames(_state, [&] {
        DrawCall* call = DrawCall::Add();
        call->Init(materials.Get(1), DrawCall::kPrimitiveQuads, 0.0f);
        Colour* colours = call->AllocColours(4 * kQuads);
        Vec2* positions = call->AllocPositions(4 * kQuads);
        for (int i = 0; i < kQuads; ++i)
            WriteQuad(positions + 4 * i, colours + 4 * i, i);
        call->SetIndices(DrawCall::GetQuadIndices(), 4 * kQuads);
    });
}
BENCHMARK(BM_OneCallForAllQuads)->Unit(benchmark::kMillisecond);

void BM_NaiveOneCallPerQuad(benchmark::State& _state)
{
    const MaterialTable materials;
    Frames(_state, [&] {
        for (int i = 0; i < kQuads; ++i) {
            DrawCall* call = DrawCall::Add();
            call->Init(materials.Get(1), DrawCall::kPrimitiveQuads, 0.0f);
            WriteQuad(call->AllocPositions(4), call->AllocColours(4), i);
            call->SetIndices(DrawCall::GetQuadIndices(), 4);
            // Drawn at once: the queue's flush would join calls of one material.
            DrawCall::Render(*call);
            DrawCall::RemoveLast();
        }
    });
}
BENCHMARK(BM_NaiveOneCallPerQuad)->Unit(benchmark::kMillisecond);

void BM_ColouredQuadNodes(benchmark::State& _state)
{
    Node root;
    for (int i = 0; i < kQuads; ++i) {
        auto* quad = new ColouredQuad(QuadColour(i));
        quad->SetRect(0.0f, 0.0f, kSide, kSide);
        quad->SetPosition(QuadOrigin(i));
        root.AddChild(quad);
    }
    Frames(_state, [&] { root.Render(); });
}
BENCHMARK(BM_ColouredQuadNodes)->Unit(benchmark::kMillisecond);

} // namespace
