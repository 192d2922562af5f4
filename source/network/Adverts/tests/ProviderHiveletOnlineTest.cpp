// The backend provider end to end: adverts scripted on the local backend reach
// the provider through the kit's ads service and the cloud ads client, and the
// rewards the client reports reach the free-lives grant.
#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/Hivelet/tests/ShowingAdsService.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Window.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "zcs/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Engine::Adverts {
namespace {

using Crosslane_Legacy::Hivelet::HiveletAdsServiceCpp;
using Fizzgrove::AdHelper;

const std::string kLivesPlacement = "RewardVideo.ExtraLives";
const std::string kPromoPlacement = "InGameNative.PuzzleMapPromo";

std::string ReadTestFile(const std::string& _name)
{
    std::ifstream file(std::string(KELVANE_TESTDATA) + _name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A new player's ads service over the local backend, its scripts cleared, and a
// backend provider on it. Its shows go through: the cases stand in for the view.
class ProviderHiveletOnlineTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        installNewPlayer();
        ASSERT_TRUE(backend().client()->Delete("/_control/ads"));
        ASSERT_TRUE(backend().client()->Delete("/_control/ads/hits"));
        m_ads = new Crosslane_Legacy::Hivelet::Testing::ShowingAdsService();
        ServiceManager::GetInstance()->AddService(m_ads);
        ASSERT_TRUE(m_ads->Initialise());
        m_provider = std::make_unique<ProviderHivelet>();
    }
    void TearDown() override
    {
        m_provider.reset();
        m_ads->Destroy();
        KitFixture::TearDown();
    }
    static void Script(const std::string& _placement, const std::string& _answers)
    {
        ASSERT_TRUE(backend().controlPost("/_control/ads/fixtures",
                                          R"({"placement":")" + _placement + R"(","answers":)" + _answers + "}"));
    }
    // Frames until the provider's request has an answer; its state then.
    int32_t Settle()
    {
        EXPECT_TRUE(framesUntil([&] { return m_provider->GetState() != Provider::kLoading; }));
        return m_provider->GetState();
    }
    // The promotion's native advert over a media file put on the backend; the
    // client caches content by address, so each file has a name of its own.
    static void ScriptPromo(const std::string& _name, const std::string& _bytes)
    {
        ASSERT_TRUE(backend().client()->Put("/_control/ads/media/" + _name, _bytes, "application/octet-stream"));
        Script(kPromoPlacement, R"([{"type":"ad","adType":"banner","contentType":"image","content":")"
                                    + backend().baseUrl() + "/ads/media/" + _name + R"("}])");
    }

    HiveletAdsServiceCpp* m_ads = nullptr; // owned by the registry
    std::unique_ptr<ProviderHivelet> m_provider;
};

TEST_F(ProviderHiveletOnlineTest, AFilledPlacementLoadsAndNoFillLeavesItToTheTimeOut)
{
    Testing::TempFolders folders;
    ScriptPromo("filled.dz", ReadTestFile("ads/cross_promo.dz"));
    m_provider->SetRequestedPlacement(kPromoPlacement);
    m_provider->RequestAd(1);
    EXPECT_EQ(Settle(), Provider::kLoaded) << "a filled placement";
    EXPECT_TRUE(m_provider->IsPlacementReady(AdHelper::ePuzzleMapPromo));

    // A slow answer, then no fill: the client reports nothing for a placement
    // that was never ready, so the request stays loading until the provider's
    // own time-out ends it.
    backend::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(backend().addFault("/ads/1.0/ad", slow));
    const std::string happyHour = "RewardVideo.HappyHour";
    Script(happyHour, R"([{"type":"none"}])");
    m_provider = std::make_unique<ProviderHivelet>();
    m_provider->SetRequestedPlacement(happyHour);
    m_provider->RequestAd(1);
    zcs::Ads::Impl& client = m_ads->GetAds()->manager();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(framesUntil([&] {
        EXPECT_EQ(m_provider->GetState(), Provider::kLoading);
        const zcs::ads::Ad* ad = client.find(happyHour);
        return ad != nullptr && ad->requester->getState() == zcs::ads::AdRequester::READY && !client.isFetchInFlight();
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "the answer was delayed";
    EXPECT_EQ(m_provider->GetState(), Provider::kLoading);
    EXPECT_FALSE(m_provider->IsPlacementReady(AdHelper::eHappyHourVideo));
}

TEST_F(ProviderHiveletOnlineTest, OnlyAWholeArchiveBecomesThePromotion)
{
    Testing::TempFolders folders;
    const std::string path = ProviderHivelet::GetPromoArchivePath(Platform::GetPlatform());
    std::filesystem::remove(folders.Caches() / "cross_promo.dz");
    struct Case {
        const char* name;
        const char* media;
        std::string bytes;
        bool kept;
    };
    const Case cases[] = {
        {"a page is no archive", "page.dz", "<html>promo</html>", false},
        {"the packed archive", "archive.dz", ReadTestFile("ads/cross_promo.dz"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ads->Destroy();
        ASSERT_TRUE(m_ads->Initialise());
        m_provider = std::make_unique<ProviderHivelet>();
        ScriptPromo(c.media, c.bytes);
        m_provider->LoadPlacement(kPromoPlacement);
        ASSERT_TRUE(framesUntil([&] { return m_provider->IsPlacementReady(AdHelper::ePuzzleMapPromo); }));
        char* bytes = nullptr;
        size_t size = 0;
        const bool read = FileUtils::ReadFile(path, bytes, size);
        const std::string kept = read ? std::string(bytes, size) : std::string();
        delete[] bytes;
        EXPECT_EQ(read, c.kept);
        if (c.kept)
            EXPECT_EQ(kept, c.bytes);
    }
}

// The hub draws a news feed's picture itself: declared for its content, the feed's picture
// reaches the ad manager and the feed turns ready; declared by its frame alone, the service
// keeps the picture to a web page view of its own and the game gets nothing.
TEST_F(ProviderHiveletOnlineTest, ANewsFeedLoadedForItsContentHandsItsPictureToTheAdManager)
{
    Window window;
    AdManager manager;
    const std::string png = "\x89PNG\r\n\x1A\n the news";
    ASSERT_TRUE(backend().client()->Put("/_control/ads/media/news.png", png, "application/octet-stream"));
    const std::string answer = R"([{"type":"ad","adType":"banner","contentType":"image","content":")"
                               + backend().baseUrl() + R"(/ads/media/news.png"}])";
    const std::string feed = AdHelper::GetPlacementName(AdHelper::eNewsFeedLiveOps).CStr();
    const std::string framedOnly = AdHelper::GetPlacementName(AdHelper::eNewsFeedXp).CStr();
    Script(feed, answer);
    Script(framedOnly, answer);
    m_provider->SetPlacementFrame(framedOnly, 0.1f, 0.2f, 0.8f, 0.3f);
    m_provider->LoadPlacement(feed);
    m_provider->SetPlacementFrame(feed, 0.1f, 0.2f, 0.8f, 0.3f);
    zcs::Ads::Impl& client = m_ads->GetAds()->manager();
    ASSERT_TRUE(framesUntil([&] { return m_ads->GetState(feed) == 3; }));
    const std::vector<uint8_t>& picture = manager.GetNewsFeedPicture(AdHelper::eNewsFeedLiveOps);
    EXPECT_EQ(std::string(picture.begin(), picture.end()), png);
    EXPECT_TRUE(m_provider->IsPlacementReady(AdHelper::eNewsFeedLiveOps));

    ASSERT_TRUE(framesUntil([&] {
        const zcs::ads::Ad* ad = client.find(framedOnly);
        return ad != nullptr && ad->requester->getState() == zcs::ads::AdRequester::READY && !client.isFetchInFlight();
    }));
    EXPECT_TRUE(manager.GetNewsFeedPicture(AdHelper::eNewsFeedXp).empty());
}

// The game's side of the free-lives advert.
class LivesHost : public AdManagerHost {
public:
    int32_t GetFreeLivesAdState() override { return AdManager::kFreeLivesOffered; }
    int32_t GetLives() override { return lives; }
    int32_t GetLivesToGift() override { return 5; }
    void GrantLives(int32_t _lives) override { lives += _lives; }
    void SendAdsEvent(const char*, const String&) override {}
    void PauseSound() override { paused = true; }
    void ResumeSound() override { paused = false; }
    void StopMusic() override {}

    int32_t lives = 1;
    bool paused = false;
};

TEST_F(ProviderHiveletOnlineTest, TheNetworksRewardReportsGrantTheFreeLives)
{
    Window window;
    AdManager manager;
    LivesHost host;
    AdManager::SetHost(&host);
    manager.AddProvider(m_provider.get());
    std::vector<int32_t> granted;
    struct Recorder : Crosslane_Legacy::SignalListener {
        std::vector<int32_t>* granted;
        void OnLives(int32_t _lives) { granted->push_back(_lives); }
    } recorder;
    recorder.granted = &granted;
    manager.LivesRewardedSignal.Connect({&recorder, &Recorder::OnLives});

    // A rewardable advert no view takes: the client's reward rules read its fields.
    Script(kLivesPlacement, R"([{"type":"none","rewardable":"true","adId":"v1"}])");
    m_ads->LoadPlacement(kLivesPlacement, false);
    zcs::Ads::Impl& client = m_ads->GetAds()->manager();
    ASSERT_TRUE(framesUntil([&] {
        const zcs::ads::Ad* ad = client.find(kLivesPlacement);
        return ad != nullptr && ad->field("adId") == "v1" && !client.isFetchInFlight();
    }));

    struct Case {
        const char* name;
        int32_t percent;
        bool dropTracking; // the confirmation fails: 1 then 3
        int32_t lives;
    };
    const Case cases[] = {
        {"watched and confirmed", 96, false, 4},
        {"watched, confirmation lost", 96, true, 4},
        {"left early", 95, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.lives = 1;
        granted.clear();
        if (c.dropTracking) {
            backend::Fault drop;
            drop.drop = true;
            ASSERT_TRUE(backend().addFault("/ads/1.0/track/video", drop));
        }
        ASSERT_TRUE(manager.WatchAdForLives());
        EXPECT_FALSE(window.IsInputEnabled());
        client.videoCompleted(nullptr, c.percent, "", kLivesPlacement);
        ASSERT_TRUE(framesUntil([&] { return !granted.empty(); }));
        EXPECT_EQ(granted, std::vector<int32_t>{c.lives});
        EXPECT_EQ(host.lives, 1 + c.lives);
        EXPECT_TRUE(window.IsInputEnabled());
        EXPECT_FALSE(host.paused);
    }
    manager.ClearProviders();
    AdManager::SetHost(nullptr);
}

} // namespace
} // namespace Kelvane::Engine::Adverts
