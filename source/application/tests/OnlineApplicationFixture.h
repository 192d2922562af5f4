#pragma once
// The game application started against the local backend, frame by frame.
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/WaveOutput.h"
#include "platform/services/RunLoop.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/tests/ContentTesting.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "testsupport/LocalBackendServer.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

// The main run loop's clock stands still while this lives: a video or page that keeps to it
// shows the same picture however long a frame takes to draw and read back.
struct HeldRunLoopClock {
    HeldRunLoopClock() { Platform::RunLoop::Main().UseManualClock(Platform::RunLoop::Main().Now()); }
    ~HeldRunLoopClock() { Platform::RunLoop::Main().UseManualClock(std::nullopt); }
    HeldRunLoopClock(const HeldRunLoopClock&) = delete;
    HeldRunLoopClock& operator=(const HeldRunLoopClock&) = delete;
};

struct SessionListener {
    void On() { ++count; }
    int count = 0;
};

// The map's area packs that do not ship (areas 2 and 3) on the backend's content server, so the
// title's Play finds the map's content and goes on to the map.
inline ::testing::AssertionResult PutMapAreas(testsupport::LocalBackendServer& _backend)
{
    for (const char* name : {"dlc_map_area_00002.dz", "dlc_map_area_00003.dz"}) {
        const ReleaseArchive area(name);
        if (!_backend.putAsset(area.fileName, area.bytes))
            return ::testing::AssertionFailure() << "the backend took no " << area.fileName;
    }
    return ::testing::AssertionSuccess();
}

// The game of this process pointed at the backend of _parameters, with no session of an earlier
// start and its files in _folders, its profile read afresh from them.
inline void UseTheBackend(const zcs::IdentitySessionParameters& _parameters, const Engine::Testing::TempFolders& _folders)
{
    {
        ::util::RegistryAccessor accessor;
        ::util::RegistryAccessor::getRegistry().erase("IdentitySession");
    }
    setenv("KELVANE_SERVER_URL", _parameters.serverUrl.c_str(), 1);
    setenv("KELVANE_CLIENT_ID", _parameters.clientId.c_str(), 1);
    setenv("KELVANE_CLIENT_SECRET", _parameters.clientSecret.c_str(), 1);
    setenv("KELVANE_STORE_KEY", testsupport::LocalBackendServer::kStoreKey, 1);
    UseApplicationFolders(_folders);
    ProgressLogic::GetInstance().ResetPlayer();
}

// A fresh application in _app (the one there before ended first), run frame by frame until its
// session has been set. _made, when given, sees the application before it starts, and _frame
// then runs each frame in place of a plain update.
inline void StartApplication(std::unique_ptr<FGApplication>& _app,
                             const std::function<void(FGApplication&)>& _made = {},
                             const std::function<void()>& _frame = {})
{
    _app.reset();
    _app.reset(new FGApplication());
    if (_made)
        _made(*_app);
    SessionListener listener;
    _app->GetSessionChangedChannel().AddListener(&listener, &SessionListener::On);
    _app->Initialise();
    // The cloud client keeps its downloads in the game's documents, as in the game, where
    // both come from one setting (here the cloud tests' own folder was set first). Read
    // back from the game, so a test that moved the game's folders is followed too.
    std::string documents = Engine::Platform::File::GetDocumentsPath().CStr();
    if (!documents.empty() && documents.back() == '/')
        documents.pop_back();
    io::setAppDataPath(documents);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (listener.count == 0 && std::chrono::steady_clock::now() < deadline) {
        if (_frame) {
            _frame();
            continue;
        }
        _app->Update(16.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    _app->GetSessionChangedChannel().RemoveListener(&listener, &SessionListener::On);
    ASSERT_EQ(listener.count, 1);
}

class OnlineApplicationTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        ASSERT_TRUE(HasApplicationView()) << "no offscreen GL context";
        UseTheBackend(environment().parameters(), m_folders);
        m_cloudAppData = io::getAppDataPathCopy();
        // The backend's default app configuration, not a document an earlier test put.
        const auto cleared = backend().client()->Delete("/_control/configmaster/app");
        ASSERT_TRUE(cleared && cleared->status / 100 == 2);
    }
    void TearDown() override
    {
        m_app.reset();
        io::setAppDataPath(m_cloudAppData);
        unsetenv("KELVANE_SERVER_URL");
        CloudServiceFixture::TearDown();
    }

    // A fresh application, run frame by frame until its session has been set.
    void Start() { StartApplication(m_app); }

    // Runs frames until the condition holds or a generous deadline passes.
    template <typename F>
    bool Frames(F _condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!_condition() && std::chrono::steady_clock::now() < deadline) {
            m_app->Update(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return _condition();
    }

    // Enters the game as the player does, from the title: before it shows, the session has no
    // starter yet and the landing screen would still put the title over the map. False when the
    // title never came.
    bool EnterGameFromTitle()
    {
        Hud& hud = Hud::GetInstance();
        const auto titleShown = [&hud] {
            return dynamic_cast<SignInScreen*>(hud.GetTopScreen()) != nullptr && hud.CanShowScreen();
        };
        if (!Frames(titleShown))
            return false;
        hud.StartGameSession();
        return true;
    }

    // Frames with the main run loop's timers (an ad network's answers, a video's pictures)
    // until the condition holds.
    bool Drained(const std::function<bool()>& _condition)
    {
        return Frames([&] {
            Platform::RunLoop::Main().Drain();
            return _condition();
        });
    }

    using EventParameters = std::map<std::string, std::string>;
    // The parameters of each event of that name the backend's analytics route has received,
    // once one that _wanted accepts (any, without it) has arrived through the kit's uploader;
    // when none has by the deadline, those that had.
    std::vector<EventParameters> EventsAtBackend(const std::string& _name,
                                                 const std::function<bool(const EventParameters&)>& _wanted = {})
    {
        // Enough events for the cloud analytics to wake its uploader (every 30) a whole batch
        // after the ones asked for.
        for (int i = 0; i < 60; ++i)
            ClientSideAnalytics::GetInstance().SendEvent("road_filler", {});
        std::vector<EventParameters> found;
        Frames([&] {
            const auto answer = backend().client()->Get("/_control/analytics/events");
            Json::Value body;
            std::string error;
            if (!answer || answer->status != 200
                || !Engine::FileUtils::ParseJson(answer->body.data(), answer->body.size(), false, body, error))
                return false;
            found.clear();
            for (const Json::Value& event : body["events"]) {
                if (event["name"].asString() != _name)
                    continue;
                EventParameters& parameters = found.emplace_back();
                for (const Json::Value& pair : event["parameters"])
                    parameters[pair[0].asString()] = pair[1].asString();
            }
            return std::any_of(found.begin(), found.end(),
                               [&](const EventParameters& _event) { return !_wanted || _wanted(_event); });
        });
        return found;
    }

    // Started, entered from the title and on the map, once the placement's advert has loaded.
    void ToTheMapWithPlacementReady(AdHelper::eAdType _placement)
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(EnterGameFromTitle()) << "the title shows";
        Hud& hud = Hud::GetInstance();
        ASSERT_TRUE(Drained([&hud] { return hud.GetCurrentScreenId() == Hud::kMapScreenId && hud.CanShowScreen(); }))
            << "the map shows";
        auto* adverts = Engine::Adverts::AdManager::GetInstance();
        ASSERT_TRUE(Drained([&] { return adverts->IsPlacementReady(_placement); })) << "the placement's advert loaded";
    }

    // Level 1 won with 1000 points and three stars, and its win summary shown over the map and
    // ready for a tap; null, with the failure recorded, when it does not come.
    SummaryScreenWin* ShowLevelOneWonSummary()
    {
        Hud& hud = Hud::GetInstance();
        ProgressLogic& logic = ProgressLogic::GetInstance();
        LevelSummaryResult result;
        result.level = logic.GetWorldDataModel().GetLevel(1, 1);
        if (result.level == nullptr) {
            ADD_FAILURE() << "level 1 is in the world";
            return nullptr;
        }
        logic.LevelWon(*result.level, 1000, 3, false, 0, false);
        result.levelNumber = 1;
        result.mapId = 1;
        SummaryScreenWin* win = nullptr;
        if (!Drained([&] {
                return win != nullptr
                    || (hud.CanShowScreen() && (win = hud.ShowScreenByName<SummaryScreenWin>(0)) != nullptr);
            })) {
            ADD_FAILURE() << "the win summary shows";
            return nullptr;
        }
        win->SetResult(result);
        if (!Drained([&] { return win->IsLayoutBound() && hud.CanShowScreen(); })) {
            ADD_FAILURE() << "the win summary takes taps";
            return nullptr;
        }
        return win;
    }

    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
    std::string m_cloudAppData;
};

} // namespace Kelvane::Fizzgrove::Testing
