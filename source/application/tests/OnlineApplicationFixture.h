#pragma once
// The game application started against the local backend, frame by frame.
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/WaveOutput.h"
#include "platform/services/RunLoop.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/tests/ContentTesting.h"
#include "source/maphud/Hud.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "testsupport/LocalBackendServer.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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

class OnlineApplicationTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        ASSERT_TRUE(HasApplicationView()) << "no offscreen GL context";
        {
            ::util::RegistryAccessor accessor;
            ::util::RegistryAccessor::getRegistry().erase("IdentitySession");
        }
        const zcs::IdentitySessionParameters parameters = environment().parameters();
        setenv("KELVANE_SERVER_URL", parameters.serverUrl.c_str(), 1);
        setenv("KELVANE_CLIENT_ID", parameters.clientId.c_str(), 1);
        setenv("KELVANE_CLIENT_SECRET", parameters.clientSecret.c_str(), 1);
        setenv("KELVANE_STORE_KEY", testsupport::LocalBackendServer::kStoreKey, 1);
        UseApplicationFolders(m_folders);
        m_cloudAppData = io::getAppDataPathCopy();
        // The profile of this test's folders, not an earlier test's.
        ProgressLogic::GetInstance().ResetPlayer();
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
    void Start()
    {
        m_app.reset();
        m_app.reset(new FGApplication());
        SessionListener listener;
        m_app->GetSessionChangedChannel().AddListener(&listener, &SessionListener::On);
        m_app->Initialise();
        // The cloud client keeps its downloads in the game's documents, as in the game, where
        // both come from one setting (here the cloud tests' own folder was set first). Read
        // back from the game, so a test that moved the game's folders is followed too.
        std::string documents = Engine::Platform::File::GetDocumentsPath().CStr();
        if (!documents.empty() && documents.back() == '/')
            documents.pop_back();
        io::setAppDataPath(documents);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (listener.count == 0 && std::chrono::steady_clock::now() < deadline) {
            m_app->Update(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_app->GetSessionChangedChannel().RemoveListener(&listener, &SessionListener::On);
        ASSERT_EQ(listener.count, 1);
    }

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

    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
    std::string m_cloudAppData;
};

} // namespace Kelvane::Fizzgrove::Testing
