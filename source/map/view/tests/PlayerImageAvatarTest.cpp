/*
 * Fetches a social picture over HTTP from a loopback server and checks what the avatar's image
 * drawer shows before, during and after. The test registers its network and cache services with
 * the global ServiceManager, gives the avatar an address, draws a frame and then updates the
 * services by hand until the download ends. Service state is shared through that singleton, so it
 * is destroyed after the test.
 */
#include "crosslane/HttpRequestService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/UrlImageCacheService.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "source/map/view/PlayerImageAvatar.h"
#include "source/map/view/tests/MapViewFixture.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/network/Leaderboards/UrlImageCacheManager.h"
#include "testsupport/LoopbackServer.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Crosslane_Legacy::ServiceManager;

class PlayerImageAvatarTest : public MapViewFixture {
protected:
    // The services go before the base fixture tears down, so the next test starts with an empty
    // manager.
    void TearDown() override
    {
        ServiceManager::DestroyInstance();
        MapViewFixture::TearDown();
    }

    // One frame of the avatar, then the picture cache until the download ends.
    void DrawAndFetch(PlayerImageAvatar& _avatar)
    {
        DrawFrame(*_avatar.GetNode());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The fetch moves on as the services are updated, and the short sleep gives the server
        // time to answer. The deadline makes a stuck download fail after 30 seconds instead of
        // hanging.
        while (_avatar.GetImage().IsDownloading() && std::chrono::steady_clock::now() < deadline) {
            ServiceManager::GetInstance()->UpdateAll(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A fatal failure here leaves this helper but not the calling test.
        ASSERT_FALSE(_avatar.GetImage().IsDownloading());
    }
};

// The social picture comes from a server on 127.0.0.1 and stands 90 units above the
// avatar; no address takes it away again, and a new address after a failed one is
// still fetched.
TEST_F(PlayerImageAvatarTest, ShowsTheFetchedPictureAboveTheAvatarAndNoneWithoutAnAddress)
{
    Tools::Image picture(16, 16, 4);
    for (uint8_t& byte : picture.pixels)
        byte = 220;
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(picture, png, error)) << error;
    testsupport::LoopbackServer server;
    // The handler reads png by reference, so png is declared before the server and outlives it.
    server.server().Get("/me/picture", [&](const httplib::Request&, httplib::Response& _response) {
        _response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    ASSERT_TRUE(server.start());
    auto* http = new Crosslane_Legacy::HttpRequestService(2);
    // The image cache takes the HTTP service in its constructor, so that one is created first.
    ServiceManager::GetInstance()->AddService(http);
    ServiceManager::GetInstance()->AddService(new Crosslane_Legacy::UrlImageCacheService(http, "/"));
    ServiceManager::GetInstance()->AddService(new UrlImageCacheManager());

    PlayerImageAvatar avatar(0x6A7A3E11);
    avatar.SetPosition(Engine::Vec2(100.0f, 300.0f));
    Engine::TextureDrawerImageDelayed* drawer = avatar.GetImageDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->IsVisible()) << "no picture before an address";
    const Engine::Rect rect = drawer->GetRect();
    EXPECT_FLOAT_EQ((rect.minY + rect.maxY) / 2.0f, PlayerImageAvatar::kPictureOffsetY);
    EXPECT_FLOAT_EQ((rect.minX + rect.maxX) / 2.0f, 0.0f);

    // The server has no handler for this path, so the request ends without a picture.
    avatar.LoadImage(server.url("/missing/picture"));
    DrawAndFetch(avatar);
    EXPECT_EQ(drawer->GetTexture(), nullptr);
    EXPECT_FALSE(drawer->IsVisible());

    avatar.LoadImage(server.url("/me/picture"));
    DrawAndFetch(avatar);
    EXPECT_NE(drawer->GetTexture(), nullptr);
    EXPECT_TRUE(drawer->IsVisible());
    EXPECT_EQ(drawer->GetRect().maxX - drawer->GetRect().minX, PlayerImageAvatar::kPictureSize) << "kept its box";

    // An empty address clears the picture at once, before another frame is drawn.
    avatar.LoadImage("");
    EXPECT_EQ(drawer->GetTexture(), nullptr);
    EXPECT_FALSE(drawer->IsVisible());
    DrawAndFetch(avatar);
    EXPECT_EQ(avatar.GetImage().GetPictureState(), 1) << "nothing was asked for";
    EXPECT_TRUE(avatar.GetView().GetPicture()->IsVisible()) << "the avatar's own picture stays";
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
