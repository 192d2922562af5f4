// The application's start against the local backend: a new player is registered
// and its session set, the next start restores it.
#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "platform/audio/tests/WaveOutput.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/application/FGApplication.h"
#include "source/game/GameHelper.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Crosslane_Legacy::Hivelet::HiveletPlatformCpp;
using Crosslane_Legacy::Hivelet::SessionServiceCpp;

namespace {

struct SessionListener {
    void On() { ++count; }
    int count = 0;
};

class OnlineStartTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        // Sound goes to a file, not to the machine's sound server.
        AudioKit::Tests::UseWaveOutput();
        if (Engine::Testing::GetHeadlessView() == nullptr)
            GTEST_SKIP() << "no offscreen GL context";
        {
            util::RegistryAccessor accessor;
            util::RegistryAccessor::getRegistry().erase("IdentitySession");
        }
        const zcs::IdentitySessionParameters parameters = environment().parameters();
        setenv("KELVANE_SERVER_URL", parameters.serverUrl.c_str(), 1);
        setenv("KELVANE_CLIENT_ID", parameters.clientId.c_str(), 1);
        setenv("KELVANE_CLIENT_SECRET", parameters.clientSecret.c_str(), 1);
        Engine::Platform::File::SetFolders(Engine::String((m_folders.Documents().string() + "/").c_str()),
                                           Engine::String((m_folders.Caches().string() + "/").c_str()),
                                           KELVANE_BUNDLE);
        Engine::SetScreenSize(640, 960);
    }
    void TearDown() override
    {
        m_app.reset();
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (listener.count == 0 && std::chrono::steady_clock::now() < deadline) {
            m_app->Update(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_app->GetSessionChangedChannel().RemoveListener(&listener, &SessionListener::On);
        ASSERT_EQ(listener.count, 1);
    }

    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
};

} // namespace

TEST_F(OnlineStartTest, ANewPlayerIsRegisteredWithItsTokenKeptAndTheNextStartRestoresIt)
{
    const int64_t playersBefore = backend().playerCount().value_or(-1);
    Start();
    ASSERT_TRUE(m_app->GetSession());
    auto& session = static_cast<SessionServiceCpp&>(*m_app->GetSession());
    EXPECT_EQ(HiveletPlatformCpp::GetIdentity(), session.GetCloudSession());
    EXPECT_EQ(backend().playerCount(), playersBefore + 1);
    std::string token;
    ASSERT_TRUE(GameHelper::ReadEncryptedFile("refTok.json", token));
    EXPECT_EQ(token, session.GetRefreshToken());
    const std::string playerId = session.GetCurrentPlayer().GetId();

    Start();
    EXPECT_EQ(backend().playerCount(), playersBefore + 1);
    EXPECT_EQ(m_app->GetSession()->GetCurrentPlayer().GetId(), playerId);
}

TEST_F(OnlineStartTest, ANewSessionRestartsTheCloudWrappersAroundIt)
{
    Start();
    const std::shared_ptr<zcs::Session> first = HiveletPlatformCpp::GetIdentity();
    auto next = std::make_shared<SessionServiceCpp>(restoredSession());
    SessionListener listener;
    m_app->GetSessionChangedChannel().AddListener(&listener, &SessionListener::On);
    m_app->SetSession(next);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(m_app->GetSession(), next);
    EXPECT_EQ(HiveletPlatformCpp::GetIdentity(), next->GetCloudSession());
    EXPECT_NE(HiveletPlatformCpp::GetIdentity(), first);
    m_app->GetSessionChangedChannel().RemoveListener(&listener, &SessionListener::On);
}

TEST_F(OnlineStartTest, ALinkGoodEnoughAgainFetchesTheSettingsThatCouldNotBeFetched)
{
    const char* const config = "/configmaster/1/apps/app/config";
    Start();
    auto frames = [this](auto _condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!_condition() && std::chrono::steady_clock::now() < deadline) {
            m_app->Update(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return _condition();
    };
    // The first fetch, at the session's start, finds no document.
    ASSERT_TRUE(frames([&] { return backend().requestCount(config) >= 1; }));
    auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    ASSERT_NE(connectivity, nullptr);
    const int64_t before = backend().requestCount(config);
    connectivity->SetStatus(Crosslane_Legacy::eConnectionNone);
    connectivity->SetStatus(Crosslane_Legacy::eConnectionWiFi);
    EXPECT_TRUE(frames([&] { return backend().requestCount(config) > before; }));
}
