// The privacy flow against the local backend: the terms consent is read and
// answered, an erasure request is watched, and an erasure carried out wipes the
// local player data.
#include "source/application/tests/OnlineApplicationFixture.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "engine/IO/FileUtils.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/GDPRManager.h"
#include "source/application/GDPRManagerOstrel.h"
#include "source/application/PrivacyScreens.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/state/AppToggles.h"
#include "source/state/ConnectionManager.h"
#include "source/state/LocalDataStore.h"
#include "source/state/SignInFlow.h"
#include "zcs/consents/Consents.h"
#include "zcs/session/Session.h"

#include <chrono>
#include <optional>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Crosslane_Legacy::Hivelet::HiveletPlatformCpp;

namespace {

const char* const kConsentsPath = "/consent/1/apps/app/player/consents";
const char* const kErasurePath = "/erasure/1/apps/app/player";
const char* const kConfigurationPath = "/_control/configmaster/app";

class PrivacyOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void TearDown() override
    {
        backend().client()->Delete(kConfigurationPath);
        Testing::OnlineApplicationTest::TearDown();
        GetAppToggles() = AppToggles();
    }

    GDPRManager& Manager() { return *GDPRManager::Find(); }
    GDPRManagerOstrel& Client() { return static_cast<GDPRManagerOstrel&>(*Manager().GetComponent()); }
    TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    static std::string TopScreenName()
    {
        const std::vector<Engine::String> shown = Hud::GetInstance().GetShownNames();
        return shown.empty() ? std::string() : shown.back().CStr();
    }

    // A first start registers the player, who then asks the backend to erase their data.
    void ScheduleErasure()
    {
        Start();
        const auto requested = backend().client()->Post(
            kErasurePath, {{"Zumel-Access-Token", HiveletPlatformCpp::GetIdentity()->getAccessToken()}}, "", "");
        ASSERT_TRUE(requested);
        ASSERT_EQ(requested->status, 201);
    }

    // Presses the button of the top screen's dialog once its layout is built.
    void PressTopButton(const char* _dialog, const char* _button)
    {
        auto* screen = dynamic_cast<GUIScreen*>(Hud::GetInstance().GetTopScreen());
        ASSERT_NE(screen, nullptr);
        // A touch reaches it once it has slid in.
        ASSERT_TRUE(Frames([&] { return screen->IsLayoutBound() && Hud::GetInstance().CanShowScreen(); }));
        auto* dialog = dynamic_cast<Dialog*>(screen->GetLayout()->FindWidget(_dialog));
        auto* button = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_button)) : nullptr;
        ASSERT_NE(button, nullptr) << _button;
        button->m_clickSignal.Emit(button->GetName());
    }

    // Starts (or restarts) the game and waits until the consent state is in.
    void StartReady()
    {
        Start();
        ASSERT_TRUE(Frames([&] { return Manager().IsReady(); }));
    }

    // The backend's record of the player's "tos" answer, read with a client of its own.
    std::optional<zcs::Consents::Answer> StoredAnswer()
    {
        zcs::Consents consents(HiveletPlatformCpp::GetIdentity());
        std::optional<zcs::Consents::Answer> answer;
        bool done = false;
        consents.getConsents(
            "",
            [&](const std::vector<zcs::Consents::Consent>& _consents) {
                for (const auto& consent : _consents)
                    if (consent.consentId == "tos")
                        answer = consent.answer;
                done = true;
            },
            [&](zcs::Consents::ErrorCode, const std::string&) { done = true; });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return answer;
    }

    static std::string ErasureBody(const char* _state, int64_t _scheduledMillis)
    {
        return std::string("{\"state\": \"") + _state + "\", \"created\": 1000, \"lastModified\": 1000, "
               + "\"scheduledErasure\": " + std::to_string(_scheduledMillis) + "}";
    }
};

TEST_F(PrivacyOnlineTest, TheTermsAreReadAcceptedWithTheProfilesVersionAndDeclinedWhenItFallsBehind)
{
    // The backend's settings, newer than the shipped ones, ask for terms version 2.
    ASSERT_TRUE(backend().client()->Put(kConfigurationPath, R"({"updatedAt": 2, "GDPR": {"refreshGDPRTerms": 2}})", "application/json"));
    // A failed read is repeated until the backend answers.
    ASSERT_TRUE(backend().addFault(kConsentsPath, answer(500, "")));
    StartReady();
    ASSERT_TRUE(Frames([&] { return Manager().GetTermsVersion() == 2; }));
    EXPECT_GE(backend().requestCount(kConsentsPath), 2);
    EXPECT_EQ(Client().GetState(), GDPRManagerOstrel::kReady);
    EXPECT_EQ(Client().GetTosVersion(), "3");
    EXPECT_FALSE(Manager().HasAcceptedTerms());
    EXPECT_FALSE(Manager().IsErasureRequested());

    // Not accepted: the landing screen comes over the level and shows the terms;
    // nothing is sent until the player accepts them.
    ASSERT_TRUE(Frames([&] { return TopScreenName() == "GDPRtosScreen"; }));
    const std::vector<Engine::String> shown = Hud::GetInstance().GetShownNames();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "LandingScreen");
    EXPECT_EQ(StoredAnswer(), zcs::Consents::NOT_ANSWERED);

    PressTopButton("content", "ok_button");
    EXPECT_EQ(Player().GetGDPRSaveData().lastTermsAcknowledgement, 2u);
    // The acceptance goes to the backend and the title screen follows.
    ASSERT_TRUE(Frames([&] { return Manager().HasAcceptedTerms(); })) << Client().GetState();
    ASSERT_TRUE(Frames([&] { return TopScreenName() == "SignInScreen"; })) << TopScreenName();
    EXPECT_EQ(StoredAnswer(), zcs::Consents::YES);

    // The next start finds the terms accepted; a profile behind the version asked
    // for declines them, so the player is asked again.
    Player().GetGDPRSaveData().lastTermsAcknowledgement = 0;
    StartReady();
    ASSERT_TRUE(Frames([&] { return Client().GetState() == GDPRManagerOstrel::kReady && !Client().HasAcceptedTerms(); }));
    EXPECT_EQ(StoredAnswer(), zcs::Consents::NO);
}

TEST_F(PrivacyOnlineTest, WithTheSwitchOffTheTermsNeverInterruptTheGame)
{
    // Terms the new player has not accepted, and the switch off.
    ASSERT_TRUE(backend().client()->Put(
        kConfigurationPath, R"({"updatedAt": 2, "toggles": {"GDPR": false}, "GDPR": {"refreshGDPRTerms": 2}})",
        "application/json"));
    StartReady();
    ASSERT_TRUE(Frames([&] { return !GetAppToggles().gdpr && Manager().GetTermsVersion() == 2; }));
    EXPECT_FALSE(Manager().HasAcceptedTerms());
    // The landing screen goes on to the title screen without a popup; frame by frame,
    // right after the manager's own step, it never comes back over it.
    ASSERT_TRUE(Frames([&] { return TopScreenName() == "SignInScreen"; })) << TopScreenName();
    int landings = 0;
    for (int frame = 0; frame < 60; ++frame) {
        m_app->Update(16.0f);
        Manager().Update();
        landings += TopScreenName() == "LandingScreen";
    }
    EXPECT_EQ(landings, 0);
}

TEST_F(PrivacyOnlineTest, AScheduledErasureShowsWithASignInStateAndCanBeCancelled)
{
    ASSERT_NO_FATAL_FAILURE(ScheduleErasure());

    StartReady();
    EXPECT_EQ(Client().GetErasureState(), 1);
    EXPECT_GT(Manager().GetErasureTime(), 0);
    // Only the sign-in flow's state makes it count; 12 restarts nothing.
    EXPECT_FALSE(Manager().IsErasureRequested());
    Manager().OnSignInStateChanged(12);
    EXPECT_EQ(Client().GetState(), GDPRManagerOstrel::kReady);
    EXPECT_TRUE(Manager().IsErasureRequested());

    Manager().CancelErasure();
    ASSERT_TRUE(Frames([&] { return !Manager().IsErasureRequested(); }));
    EXPECT_EQ(backend().requestCount(std::string(kErasurePath) + "/cancel"), 1);

    // 11 (signed out) restarts the check from the start.
    Manager().OnSignInStateChanged(11);
    EXPECT_EQ(Client().GetState(), GDPRManagerOstrel::kIdle);
    EXPECT_TRUE(Client().GetTosVersion().empty());
    ASSERT_TRUE(Frames([&] { return Manager().IsReady(); }));
    EXPECT_EQ(Client().GetErasureState(), 0);
}

TEST_F(PrivacyOnlineTest, ASignInStateFromTheTitleScreenBringsAScheduledErasureBackAndCancellingReturnsToIt)
{
    ASSERT_NO_FATAL_FAILURE(ScheduleErasure());

    // Without a sign-in state the erasure does not count: a new player is shown the terms.
    StartReady();
    ASSERT_TRUE(Frames([&] { return TopScreenName() == "GDPRtosScreen"; })) << TopScreenName();
    PressTopButton("content", "ok_button");
    ASSERT_TRUE(Frames([&] { return TopScreenName() == "SignInScreen"; })) << TopScreenName();
    EXPECT_EQ(SignInFlow::Find()->GetState(), 0);

    // A sign-in from the title screen, past the social network's information screen, gives the
    // flow a state (the sign-in popup's sign-out before its login, 11, or the login's failure
    // with no social network to start one, 1), and the erasure comes over the title.
    PressTopButton("content", "login_button");
    ASSERT_TRUE(Frames([&] { return TopScreenName() == "FacebookInformationScreen"; })) << TopScreenName();
    PressTopButton("content", "connect_button");
    ASSERT_TRUE(Frames([&] { return TopScreenName() == "ErasureScreen"; })) << TopScreenName();
    const int32_t state = Manager().GetSignInState();
    EXPECT_TRUE(state == SignInFlow::eSignIn_SignedOut || state == SignInFlow::eSignIn_NoConnection) << state;
    PressTopButton("content", "connect_button");
    ASSERT_TRUE(Frames([&] { return TopScreenName() == "SignInScreen"; })) << TopScreenName();
    EXPECT_EQ(backend().requestCount(std::string(kErasurePath) + "/cancel"), 1);
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), Hud::kSignInScreenId);
}

TEST_F(PrivacyOnlineTest, FailedConsentReadsAreRepeatedAfterGrowingPauses)
{
    backend::Fault failing = answer(500, "");
    failing.times = 3;
    failing.method = "GET";
    ASSERT_TRUE(backend().addFault(kConsentsPath, failing));
    Start();
    Client().SetFirstRetryPause(std::chrono::milliseconds(100));
    ASSERT_TRUE(Frames([&] { return Client().GetState() == GDPRManagerOstrel::kReady; }));
    // When each read reached the backend: a slow frame cannot shorten the pauses seen there.
    const std::optional<std::vector<int64_t>> reads = backend().requestArrivals(kConsentsPath);
    ASSERT_TRUE(reads);
    ASSERT_EQ(reads->size(), 4u);
    for (size_t i = 1; i < reads->size(); ++i)
        EXPECT_GE((*reads)[i] - (*reads)[i - 1], 100 << (i - 1)) << "before read " << i + 1;
}

TEST_F(PrivacyOnlineTest, AnErasureCarriedOutWipesTheLocalProfileOnce)
{
    Start();
    // Saved before and after a change: the file and its backup.
    ASSERT_TRUE(Player().Save());
    Player().AddTokens("test", 120, false);
    ASSERT_TRUE(Player().Save());
    const std::string file = Player().GetSaveFileName().CStr();
    ASSERT_TRUE(Engine::FileUtils::FileExists(file + ".bak"));
    LocalDataStore::GetInstance().SetWasSignedInToSocial(true);
    ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Connected);

    ASSERT_TRUE(backend().addFault(kErasurePath, answer(200, ErasureBody("SUCCEEDED", 5000))));
    StartReady();
    ASSERT_TRUE(Frames([&] { return !Engine::FileUtils::FileExists(file); }));
    EXPECT_FALSE(Engine::FileUtils::FileExists(file + ".bak"));
    EXPECT_EQ(Player().GetGold(), 0);
    EXPECT_FALSE(LocalDataStore::GetInstance().GetWasSignedInToSocial());
    EXPECT_EQ(ConnectionManager::GetInstance().GetState(), ConnectionManager::eConnection_Disconnected)
        << "signed out of the social network";
    EXPECT_EQ(Manager().GetErasureTime(), 5);

    // Later frames do not wipe again: a new save stays.
    ASSERT_TRUE(Player().Save());
    for (int frame = 0; frame < 10; ++frame)
        m_app->Update(16.0f);
    EXPECT_TRUE(Engine::FileUtils::FileExists(file));
}

} // namespace
