// Frames of a leaderboard panel of 60 rows, each with a friend's 64 x 64 picture, drawn
// offscreen. With the picture budget every drawn picture joins the live list and the frame's
// trim sorts it by draw stamp and gives the 10 oldest textures back (they load again, untimed,
// as the next frame would ask for them); the reference draws the same panel with no live list,
// so nothing is tracked or trimmed. budget_share is the frame's median against 1.5 ms.
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Scenegraph/Node.h"
#include "platform/host/GLView.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "tools/content/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace Kelvane;
using Kelvane::Fizzgrove::LeaderboardScreenImage;

constexpr int kRows = 60;
constexpr float kSide = 64.0f;
constexpr double kFrameBudgetMs = 1.5;

Host::GLView* View()
{
    static std::unique_ptr<Host::GLView> s_view = [] {
        Host::ViewConfig config;
        config.headless = true;
        config.width = 480;
        config.height = 800;
        std::string error;
        auto view = Host::GLView::Create(config, error);
        if (view != nullptr) {
            Engine::Platform::File::SetFolders(Engine::String(), Engine::String(), Engine::String(KELVANE_ASSETS_DIR));
            Engine::Platform::SetGLView(view.get());
            Engine::Platform::InitialiseGraphics();
        }
        return view;
    }();
    return s_view.get();
}

std::vector<uint8_t> Picture()
{
    Tools::Image image(64, 64, 4);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = uint8_t(i * 31);
    std::vector<uint8_t> png;
    std::string error;
    Tools::EncodePng(image, png, error);
    return png;
}

// The panel: one column of rows, their pictures 64 pixels apart (most fall below the view,
// as in a scrolled list, and are culled after their draw notification).
struct Panel {
    Panel()
    {
        for (int i = 0; i < kRows; ++i) {
            auto* drawer = new Engine::TextureDrawerImageDelayed(0.0f, 0.0f, kSide, kSide);
            drawer->SetPosition(Engine::Vec2(40.0f, 40.0f + float(i) * (kSide + 8.0f)));
            root.AddChild(drawer);
            drawers.push_back(drawer);
            images.push_back(std::make_unique<LeaderboardScreenImage>());
            images.back()->SetImageDrawer(drawer);
        }
        LoadMissing();
    }
    ~Panel()
    {
        for (auto& image : images)
            image->SetImageDrawer(nullptr);
    }
    void LoadMissing()
    {
        for (Engine::TextureDrawerImageDelayed* drawer : drawers)
            if (drawer->GetTexture() == nullptr)
                drawer->LoadFromBytes("friend", png.data(), png.size(), false);
    }

    std::vector<uint8_t> png = Picture();
    Engine::Node root;
    std::vector<Engine::TextureDrawerImageDelayed*> drawers;
    std::vector<std::unique_ptr<LeaderboardScreenImage>> images;
};

void Frames(benchmark::State& _state, bool _budget)
{
    if (View() == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    if (_budget)
        LeaderboardScreenImage::CreateImageList();
    Engine::DrawCallQueue queue;
    Engine::DrawCallQueue::SetCurrent(&queue);
    {
        Panel panel;
        std::vector<double> times;
        for (auto _ : _state) {
            const auto start = std::chrono::steady_clock::now();
            ++Engine::Node::s_frameNumber;
            Engine::Platform::BeginFrame();
            Engine::Platform::Clear(true, false);
            panel.root.Render();
            queue.Flush();
            Engine::DrawCall::ResetScratch();
            LeaderboardScreenImage::TrimImages();
            glFinish();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            _state.PauseTiming();
            panel.LoadMissing();
            _state.ResumeTiming();
        }
        if (!times.empty()) {
            std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
            _state.counters["median_ms"] = times[times.size() / 2];
            _state.counters["budget_share"] = times[times.size() / 2] / kFrameBudgetMs;
        }
    }
    Engine::DrawCallQueue::SetCurrent(nullptr);
    LeaderboardScreenImage::DestroyImageList();
}

void BM_PanelWithPictureBudget(benchmark::State& _state)
{
    Frames(_state, true);
}
BENCHMARK(BM_PanelWithPictureBudget)->Unit(benchmark::kMillisecond);

void BM_ReferencePanelWithoutTrim(benchmark::State& _state)
{
    Frames(_state, false);
}
BENCHMARK(BM_ReferencePanelWithoutTrim)->Unit(benchmark::kMillisecond);

} // namespace
