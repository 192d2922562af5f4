// The landing offer against the local backend: its settings from the backend's
// configuration, its window on the backend's clock, taken on the title screen and
// collected in its popup; and the game program drawing both headless.
#include "source/application/tests/OnlineApplicationFixture.h"
#include "source/application/tests/GameScreenshot.h"

#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "source/SamsungOffer/SamsungOffer.h"
#include "source/SamsungOffer/SamsungOfferScreen.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "source/state/AppToggles.h"
#include "testsupport/LocalBackendServer.h"
#include "tools/content/ImageFiles.h"
#include "backend/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

const char* const kOfferDocumentPath = "/_control/configmaster/app";
// The backend's clock runs 30 days ahead of the device's: a window around it is
// closed by the device clock.
constexpr int64_t kClockSkew = 30 * 86400;
const char* const kModel = "iPad2,5";

std::string OfferDocument(int32_t _stamp, int32_t _mode, const char* _devices)
{
    const int64_t backendNow = int64_t(uint32_t(Engine::Time::Now())) + kClockSkew;
    // The terms popup stays away: the way to the title screen is short.
    return "{\"updatedAt\": " + std::to_string(_stamp) + ", \"toggles\": {\"GDPR\": false}, \"landingScreenOffer\": {\"targetDevices\": " + _devices
           + ", \"enabledMode\": " + std::to_string(_mode) + ", \"startTime\": " + std::to_string(backendNow - 3600)
           + ", \"endTime\": " + std::to_string(backendNow + 3600)
           + ", \"offerGoods\": {\"numGold\": 25, \"numRainbow\": 2, \"numFireballs\": 1, \"numCrushers\": \"3\"}}}";
}

class LandingOfferOnlineTest : public Testing::OnlineApplicationTest {
protected:
    void SetUp() override
    {
        Testing::OnlineApplicationTest::SetUp();
        if (HasFatalFailure())
            return;
        setenv("KELVANE_DEVICE_MODEL", kModel, 1);
        ASSERT_TRUE(backend().client()->Put("/_control/settings",
                                            "{\"clockSkew\": " + std::to_string(kClockSkew) + "}", "application/json"));
        // Taking the gift goes on to the map, whose content the title asks for.
        ASSERT_TRUE(backend().clearAssets());
        ASSERT_TRUE(Testing::PutMapAreas(backend()));
    }
    void TearDown() override
    {
        backend().client()->Put("/_control/settings", "{\"clockSkew\": 0}", "application/json");
        backend().client()->Delete(kOfferDocumentPath);
        unsetenv("KELVANE_DEVICE_MODEL");
        Testing::OnlineApplicationTest::TearDown();
        GetAppToggles() = AppToggles();
    }

    void PutOffer(int32_t _stamp, int32_t _mode, const char* _devices)
    {
        ASSERT_TRUE(backend().client()->Put(kOfferDocumentPath, OfferDocument(_stamp, _mode, _devices), "application/json"));
    }
    static SamsungOffer& Offer() { return *SamsungOffer::Find(); }
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    static bool TimeSynced()
    {
        auto* time = Crosslane_Legacy::ServiceManager::GetInstance()
                         ->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>();
        return time != nullptr && time->IsSynced();
    }
    template <typename T>
    static T* Top()
    {
        return dynamic_cast<T*>(Hud::GetInstance().GetTopScreen());
    }
    // The button of a dialog of the top screen, once its layout is bound and it may be touched.
    Button* TopButton(const char* _dialog, const char* _button)
    {
        auto* screen = dynamic_cast<GUIScreen*>(Hud::GetInstance().GetTopScreen());
        if (screen == nullptr
            || !Frames([&] { return screen->IsLayoutBound() && Hud::GetInstance().CanShowScreen(); }))
            return nullptr;
        auto* dialog = dynamic_cast<Dialog*>(screen->GetLayout()->FindWidget(_dialog));
        return dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_button)) : nullptr;
    }
    // The game program's last frame of a headless run against the backend, as ./run makes it.
    static bool OfferPanelShown()
    {
        const SignInScreen* title = Top<SignInScreen>();
        const auto* panel = title != nullptr && title->GetLayout() != nullptr
                                 ? dynamic_cast<Dialog*>(title->GetLayout()->FindWidget("samsung_offer"))
                                 : nullptr;
        return panel != nullptr && panel->IsVisible();
    }
};

TEST_F(LandingOfferOnlineTest, TakenOnTheTitleScreenCollectedInThePopupOnceOnTheBackendsClock)
{
    PutOffer(2, 2, R"(["iPhone9,1", "iPad2,5"])");
    Start();
    ASSERT_TRUE(Frames([] { return Offer().GetEnabledMode() == 2 && TimeSynced(); }));
    EXPECT_TRUE(Offer().IsOfferAvailable(kModel, nullptr));
    EXPECT_FALSE(Offer().IsOfferAvailable("iPad2,6", nullptr));
    EXPECT_FALSE(Offer().IsOfferAvailableAt(kModel, nullptr, uint32_t(Engine::Time::Now())))
        << "the device's own clock is outside the window";

    // The title screen shows the gift; taking it goes on to the game, where its popup opens.
    ASSERT_TRUE(Frames([] { return OfferPanelShown(); }));
    Button* take = TopButton("samsung_offer", "claim_button");
    ASSERT_NE(take, nullptr);
    take->m_clickSignal.Emit(take->GetName());
    EXPECT_TRUE(Offer().GetSaveData().m_hasBeenClaimed);
    EXPECT_TRUE(std::filesystem::exists(m_folders.Documents() / SamsungOfferSaveData::kFileName));
    ASSERT_TRUE(Frames([] { return Top<SamsungOfferScreen>() != nullptr; }));

    const int32_t gold = Player().GetGold();
    const uint32_t rainbows = Player().GetPowerups().GetPowerupCount(7);
    Button* collect = TopButton("contents", "claim_button");
    ASSERT_NE(collect, nullptr);
    collect->m_clickSignal.Emit(collect->GetName());
    EXPECT_EQ(Player().GetGold(), gold + 25);
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(7), rainbows + 2);
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(6), 1u);
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(5), 0u);
    EXPECT_TRUE(Player().HasSamsungOfferBeenClaimed);
    EXPECT_FALSE(Offer().IsOfferAvailable(kModel, &Player()));
    ASSERT_TRUE(Frames([] { return Top<SamsungOfferScreen>() == nullptr; }));

    // Later settings are followed: every device, then off.
    PutOffer(3, 1, "[]");
    auto refresh = [] {
        if (auto* settings = Crosslane_Legacy::ServiceManager::GetInstance()
                                 ->GetService<Crosslane_Legacy::Hivelet::HiveletRemoteSettingsService>())
            settings->Refresh();
    };
    refresh();
    ASSERT_TRUE(Frames([] { return Offer().GetEnabledMode() == 1; }));
    EXPECT_TRUE(Offer().GetTargetDevices().empty());
    PutOffer(4, 0, R"(["iPad2,5"])");
    refresh();
    ASSERT_TRUE(Frames([] { return Offer().GetEnabledMode() == 0; }));

    // The next start knows both: this device took it, and the profile has it.
    PutOffer(5, 2, R"(["iPad2,5"])");
    m_app.reset(); // the running level still reads the profile as it ends
    ProgressLogic::GetInstance().ResetPlayer();
    Start();
    EXPECT_TRUE(Offer().GetSaveData().m_hasBeenClaimed);
    EXPECT_TRUE(Player().HasSamsungOfferBeenClaimed);
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(6), 1u);
}

// The game program's last frame of a headless run, as ./run makes it, against a backend over
// plain HTTP (the program trusts no test authority), settled after the game logs a line holding
// _until; one frame in 30 is drawn.
Tools::Image Shoot(const testsupport::LocalBackendServer& _backend, const Engine::Testing::TempFolders& _folders,
                   const std::string& _until, const std::string& _touches)
{
    const std::filesystem::path shot = _folders.Root() / "shot.png";
    std::string command = "KELVANE_DEVICE_MODEL=" + std::string(kModel) + " KELVANE_SERVER_URL=\"" + _backend.baseUrl()
                          + "\" KELVANE_CLIENT_ID=app KELVANE_CLIENT_SECRET=\"" + backend::Settings().clientSecret
                          + "\" KELVANE_DOCUMENTS_DIR=\"" + _folders.Documents().string()
                          + "\" KELVANE_CACHES_DIR=\"" + _folders.Caches().string() + "\" \"" KELVANE_GAME
                          "\" --headless --draw-every 30 " + Testing::UntilLogged(_until) + " --screenshot \""
                          + shot.string() + "\"";
    if (!_touches.empty()) {
        const std::filesystem::path script = _folders.Root() / "offer.touches";
        Engine::Testing::TempFolders::Put(script, _touches);
        command += " --touches \"" + script.string() + "\"";
    }
    const std::filesystem::path output = _folders.Root() / "output.txt";
    command += " > \"" + output.string() + "\" 2>&1";
    Tools::Image image;
    EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << Engine::Testing::TempFolders::Get(output);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(Tools::ReadFileBytes(shot.string(), bytes)) << command;
    EXPECT_TRUE(Tools::DecodePng(bytes, image, error)) << error;
    return image;
}

testing::AssertionResult IsAbout(const Tools::Image& _image, int _x, int _y, int _r, int _g, int _b)
{
    if (_image.pixels.empty())
        return testing::AssertionFailure() << "no picture";
    const uint8_t* p = _image.At(uint32_t(_x), uint32_t(_y));
    if (std::abs(p[0] - _r) <= 12 && std::abs(p[1] - _g) <= 12 && std::abs(p[2] - _b) <= 12)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << _x << ", " << _y << ") is " << int(p[0]) << ", " << int(p[1]) << ", "
                                       << int(p[2]);
}

// Above the centre of the title screen's gift card (light pink), the centre of the popup's gift
// (its yellow ribbon), and the title screen's claim button under its gift, in the 640 x 1040 run:
// the 640 x 960 layouts stand 40 lower there.
constexpr int kTitleGift[2] = {320, 390};
constexpr int kPopupGift[2] = {320, 440};
constexpr int kTitleClaim[2] = {320, 510};
const char* const kOfferShown = "Title: the landing offer is shown";

TEST(LandingOfferHeadless, ARunShowsTheGiftOnTheTitleScreenAndItsPopup)
{
    testsupport::LocalBackendServer plain(testsupport::LocalBackendServer::Transport::Http);
    ASSERT_TRUE(plain.start());
    ASSERT_TRUE(plain.client()->Put("/_control/settings", "{\"clockSkew\": " + std::to_string(kClockSkew) + "}",
                                    "application/json"));
    ASSERT_TRUE(plain.client()->Put(kOfferDocumentPath, OfferDocument(2, 2, R"(["iPad2,5"])"), "application/json"));
    ASSERT_TRUE(Testing::PutMapAreas(plain));
    // The title screen with the gift, untouched.
    Engine::Testing::TempFolders first;
    const Tools::Image title = Shoot(plain, first, kOfferShown, "");
    EXPECT_TRUE(IsAbout(title, kTitleGift[0], kTitleGift[1], 248, 192, 206));

    // The gift tapped half a second after it shows: the game goes on and opens the popup.
    Engine::Testing::TempFolders again;
    const std::string at = std::to_string(kTitleClaim[0]) + " " + std::to_string(kTitleClaim[1]);
    const std::string touches = std::string("wait ") + kOfferShown + "\n30f began 0 " + at + "\n32f ended 0 " + at + "\n";
    const Tools::Image popup = Shoot(plain, again, "Screen: SamsungOfferScreen", touches);
    EXPECT_TRUE(IsAbout(popup, kPopupGift[0], kPopupGift[1], 255, 210, 58));
    EXPECT_TRUE(std::filesystem::exists(again.Documents() / SamsungOfferSaveData::kFileName));
}

} // namespace
