// One frame of the event reward screen with 200 collected items flying at once, against the
// busy board's 1.5 ms frame budget and 40 draw calls: the weekly rewards' popup over the built
// bundle's screen pack, its fireworks running, and 200 sprite items each restarted as it
// lands. Timed (thread CPU time): the frame's update of the tree and of the items and the
// building of its draw calls; the flush to GL is not. Beside it the same screen without the
// items. Counters as the busy board's: median_ms, budget_share, draw_calls and gl_draws.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameTiming.h"
#include "benchmarks/QuickRun.h"
#include "benchmarks/ScreenPack.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/gui/Scene.h"
#include "source/map/ProgressLogic.h"
#include "source/screens/EventReward/EventRewardScreen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 5;
constexpr uint32_t kFrameMs = 16;
constexpr int kItems = 200;
// The lives screens' heart of the collection animations, in the screen pack.
constexpr int32_t kItemType = 30;
constexpr uint32_t kItemSprite = 0xE1E68E55;

// The weekly reward screen bound over three pending rewards, with _items items in flight.
class RewardFrame {
public:
    explicit RewardFrame(int _items) : m_itemCount(_items) {}
    ~RewardFrame()
    {
        m_items.clear();
        m_root->RemoveAllChildren();
        m_screen = nullptr;
        ProgressLogic::GetInstance().ResetPlayer();
    }

    bool Open(benchmark::State& _state)
    {
        if (!LoadScreenPack(_state))
            return false;
        Engine::Platform::File::SetFolders(Engine::String((m_folders.Documents().string() + "/").c_str()),
                                           Engine::String((m_folders.Caches().string() + "/").c_str()), KELVANE_BUNDLE);
        Engine::SetScreenSize(640, 1040);
        ProgressLogic::GetInstance().ResetPlayer();
        TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        for (const char* reward : {"gold", "gem", "infiniteLevelTicket"})
            player->AddPendingEventReward(PendingEventReward::kInfiniteLevelWeekly, reward, 5, 0);
        m_screen = Engine::SharedPtr<EventRewardScreen>(new EventRewardScreen("InfiniteLevelWeekly"));
        m_screen->OnLayoutRequested();
        for (int frame = 0; frame < 10 && !m_screen->IsLayoutBound(); ++frame)
            m_screen->Update();
        if (!m_screen->IsLayoutBound() || m_screen->GetParts().model == nullptr) {
            _state.SkipWithError("the reward screen's layout did not load");
            return false;
        }
        m_root->AddChild(m_screen.Get());
        for (int item = 0; item < m_itemCount; ++item)
            Launch(item);
        // Fireworks and items spread over their cycles.
        for (int frame = 0; frame < 60; ++frame)
            Step();
        return true;
    }
    void Step()
    {
        Content::Testing::StepFrame(kFrameMs, *m_root);
        m_screen->UpdateScreen(kFrameMs);
        for (size_t item = 0; item < m_items.size(); ++item) {
            m_items[item]->Update(kFrameMs);
            if (!m_items[item]->IsActive())
                Launch(int(item));
        }
    }
    Engine::Node& GetRoot() { return *m_root; }

private:
    // Item _index flies from a point on the left edge to the middle reward, starting later
    // the higher its index, so the 200 are spread over every phase.
    void Launch(int _index)
    {
        CollectionAnimationSettings settings;
        settings.type = kItemType;
        settings.delay = uint32_t(_index % 50) * 20;
        settings.phase1Duration = 100;
        settings.phase2Duration = 600;
        settings.phase3Duration = 150;
        settings.phase4Duration = 100;
        settings.showTrail = false;
        settings.startPosition = Engine::Vec2(40.0f, 200.0f + float(_index % 40) * 15.0f);
        settings.endPosition = Engine::Vec2(320.0f, 480.0f);
        auto item = std::make_unique<CollectionAnimationFlash>(CollectionAnimation::CellConverter(),
                                                               m_screen->GetLayout(), settings);
        item->SetVisual(kItemSprite, false);
        if (size_t(_index) < m_items.size())
            m_items[size_t(_index)] = std::move(item);
        else
            m_items.push_back(std::move(item));
    }

    int m_itemCount;
    Engine::Testing::TempFolders m_folders;
    Engine::SharedPtr<Engine::Node> m_root{new Engine::Node()};
    Engine::SharedPtr<EventRewardScreen> m_screen;
    std::vector<std::unique_ptr<CollectionAnimationFlash>> m_items;
};

void BM_RewardScreenWith200FlyingItemsFrame(benchmark::State& _state)
{
    RewardFrame frame(kItems);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_RewardScreenWith200FlyingItemsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

// The reference: the same screen with no item in flight.
void BM_RewardScreenFrame(benchmark::State& _state)
{
    RewardFrame frame(0);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_RewardScreenFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace
