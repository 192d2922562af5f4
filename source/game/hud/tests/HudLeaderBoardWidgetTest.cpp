/*
 * Checks the rows that show friends and the pictures on them: which texts and gift icons appear,
 * when a life may be sent, and how a picture is fetched, cached, released and cancelled. The
 * fixture builds a leaderboard row from a small layout held in a string and resets the HUD,
 * connection and service singletons that the tests share. Picture tests serve bytes from a local
 * HTTP server, register the services, and call UpdateAll in a loop until the answer is in or a
 * deadline passes. A download is set off by the drawer's drawn signal, so the tests draw, or fire
 * that signal, after giving the address.
 */
#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/HttpRequestService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/UrlImageCacheService.h"
#include "engine/Core/Time.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/IO/PlatformFile.h"
#include "source/game/hud/FriendWidget.h"
#include "source/game/hud/HudLeaderBoardWidget.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/LayoutFile.h"
#include "source/gui/loading/Types.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontRegistry.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/network/Leaderboards/UrlImageCacheManager.h"
#include "source/state/ConnectionManager.h"
#include "testsupport/LoopbackServer.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <thread>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Crosslane_Legacy::ServiceManager;

// The ids must match the names the row looks up. The image sources are left empty, so the row can
// be built without any artwork.
const char* kLeaderboardLayout = R"({"id": "leaderboard", "dialogs": [
  {"id": "leaderboard_bar", "weburl": "",
   "images": [{"id": "friend_profile_picture", "image_src": "", "x": 40, "y": 40, "preferredWidth": 64,
               "preferredHeight": 64},
              {"id": "gift_sent", "image_src": "", "x": 300, "y": 40, "preferredWidth": 40, "preferredHeight": 40}],
   "textLabels": [{"id": "friend_pos", "text": "", "halign": "", "x": 100, "y": 40},
                  {"id": "friend_name", "text": "", "halign": "", "x": 160, "y": 40},
                  {"id": "friend_score", "text": "", "halign": "", "x": 240, "y": 40}],
   "buttons": [{"id": "send_life", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "",
                "x": 300, "y": 40, "preferredWidth": 60, "preferredHeight": 40, "soundType": 0}]}]})";

// A row over its layout bar, the HUD's router empty, signed out and offline.
class HudLeaderBoardWidgetTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    // EXPECT is used for the parse because gtest's ASSERT macros return from the function and
    // cannot be used in a constructor. The scene is kept as a member, since the picture test
    // creates more bars from it.
    HudLeaderBoardWidgetTest()
    {
        auto layout = std::make_unique<GUIScene>();
        std::vector<std::string> errors;
        EXPECT_TRUE(ReadLayoutText(kLeaderboardLayout, std::strlen(kLeaderboardLayout), "leaderboard", *layout, errors));
        scene = Engine::SharedPtr<Scene>(Scene::Build(std::move(layout)));
        row = new HudLeaderBoardWidget(scene->CreateDialog("leaderboard_bar"));
        // Both are process-wide singletons, so popups or a login left by another test would
        // otherwise decide what a click does here.
        Hud::GetInstance().Reset();
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Unknown);
    }
    // This body runs after the test's own locals are gone but before the row and scene members are
    // released. The environment variable is cleared too, because it would outlive the fixture and
    // reach the next test's connectivity service.
    ~HudLeaderBoardWidgetTest() override
    {
        Hud::GetInstance().Reset();
        ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Unknown);
        ServiceManager::DestroyInstance();
        ::unsetenv("KELVANE_REACHABILITY");
    }

    // The cast is unchecked: the name has to belong to a text label of the layout.
    TextLabel* Label(const char* _name) { return static_cast<TextLabel*>(row->FindDescendant(_name)); }
    Engine::Node* Child(const char* _name) { return row->FindDescendant(_name); }
    // Emits the button's click signal directly, so the row's handler runs without a touch, a hit
    // test or a drawn frame.
    void ClickSendLife()
    {
        auto* button = static_cast<Button*>(Child("send_life"));
        button->m_clickSignal.Emit(button->GetName());
    }

    // Declared before the row, so it is destroyed after it: members go in reverse order.
    Engine::SharedPtr<Scene> scene;
    Engine::SharedPtr<HudLeaderBoardWidget> row;
};

TEST_F(HudLeaderBoardWidgetTest, TheShippedBarHoldsEveryChildTheRowBinds)
{
    // The other leaderboard tests use the layout string above. This one loads the real file, so an
    // id renamed there is caught here.
    Engine::SharedPtr<Scene> shipped(Scene::Load("rom://screen_friends_leaderboard.json"));
    ASSERT_TRUE(shipped);
    Engine::SharedPtr<HudLeaderBoardWidget> bar(new HudLeaderBoardWidget(shipped->CreateDialog("leaderboard_bar")));
    for (const char* name : {"friend_profile_picture", "friend_pos", "friend_score", "friend_name", "gift_sent",
                             "send_life"})
        EXPECT_NE(bar->FindDescendant(name), nullptr) << name;
    EXPECT_NE(bar->GetPictureDrawer(), nullptr);
}

TEST_F(HudLeaderBoardWidgetTest, ShowsRankNameAndScoreWithADashForNoScore)
{
    // The state before any entry is set: the rank label is hidden, and the sent icon is not
    // active.
    EXPECT_FALSE(Child("friend_pos")->IsVisible()) << "hidden until set";
    EXPECT_FALSE(Child("gift_sent")->IsActive());
    // A score of 0 is shown as a dash rather than as a number. The angle brackets check that a
    // name passes through as plain text and is not taken for markup.
    row->SetEntry("Ana <b>", 3, 0);
    EXPECT_TRUE(Child("friend_pos")->IsVisible());
    EXPECT_STREQ(Label("friend_pos")->GetText().CStr(), "3");
    EXPECT_STREQ(Label("friend_name")->GetText().CStr(), "Ana <b>");
    EXPECT_STREQ(Label("friend_score")->GetText().CStr(), "-");
    row->SetEntry("Ana", 1, 1250);
    EXPECT_STREQ(Label("friend_score")->GetText().CStr(), "1250");

    // Turning gifts off hides both the button and the sent icon. The following SetGiftSent(false)
    // brings the button back, so between these two calls the later one decides what is visible.
    row->SetGiftEnabled(false);
    EXPECT_FALSE(Child("send_life")->IsVisible());
    EXPECT_FALSE(Child("gift_sent")->IsVisible());
    row->SetGiftSent(false);
    EXPECT_TRUE(Child("send_life")->IsVisible());
    EXPECT_FALSE(Child("gift_sent")->IsVisible());
}

TEST_F(HudLeaderBoardWidgetTest, SendingALifeNeedsALoginAndAConnection)
{
    // The first click is made signed out, as the constructor left it, and only asks for the
    // sign-in popup.
    row->SetFriendId("friend-7");
    ClickSendLife();
    EXPECT_EQ(Hud::GetInstance().GetShownNames(), std::vector<Engine::String>{"SignInPopup"});
    EXPECT_TRUE(Child("send_life")->IsVisible()) << "the button stays for another try";
    // Clears the shown names, so the count of 1 after the next click can come only from that
    // click.
    Hud::GetInstance().Reset();

    // Logged in but offline: still the connect popup.
    ::setenv("KELVANE_REACHABILITY", "none", 1);
    // The reachability variable is set before the service is created. To change it later the test
    // destroys the manager and registers a new service, instead of relying on a running one to
    // notice.
    ServiceManager::GetInstance()->AddService(new Crosslane_Legacy::ConnectivityServiceIOS());
    ConnectionManager::GetInstance().SetState(ConnectionManager::eConnection_Connected);
    ClickSendLife();
    EXPECT_EQ(Hud::GetInstance().GetShownNames().size(), 1u);
    Hud::GetInstance().Reset();

    // Only the services are dropped here. The connected state set above lives in ConnectionManager
    // and still holds, so the next click meets both conditions.
    ServiceManager::DestroyInstance();
    ::setenv("KELVANE_REACHABILITY", "wifi", 1);
    ServiceManager::GetInstance()->AddService(new Crosslane_Legacy::ConnectivityServiceIOS());
    ClickSendLife();
    // With a login and a connection no popup appears, and the button gives way to the sent icon,
    // which is visible but stays inactive.
    EXPECT_TRUE(Hud::GetInstance().GetShownNames().empty());
    EXPECT_FALSE(Child("send_life")->IsVisible());
    EXPECT_TRUE(Child("gift_sent")->IsVisible());
    EXPECT_FALSE(Child("gift_sent")->IsActive());
}

// Pictures from a server on 127.0.0.1: a PNG, a 404, a text page, and an
// address of another scheme, each on a fresh row.
TEST_F(HudLeaderBoardWidgetTest, APictureIsFetchedAndDrawnAndABadOneLeavesItEmpty)
{
    Tools::Image picture(16, 16, 4);
    for (uint8_t& byte : picture.pixels)
        byte = 200;
    // Declared before the server because its handler captures these bytes by reference; the server
    // is destroyed first.
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(picture, png, error)) << error;
    testsupport::LoopbackServer server;
    server.server().Get("/ana.png", [&](const httplib::Request&, httplib::Response& _response) {
        _response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server.server().Get("/text.png", [](const httplib::Request&, httplib::Response& _response) {
        _response.set_content("<html>not a picture</html>", "text/html");
    });
    ASSERT_TRUE(server.start());
    // The cache service is handed this pointer, so the HTTP service has to exist before it. The
    // test deletes none of the services; the fixture's destructor tears the manager down.
    auto* http = new Crosslane_Legacy::HttpRequestService(2);
    ServiceManager::GetInstance()->AddService(http);
    ServiceManager::GetInstance()->AddService(new Crosslane_Legacy::UrlImageCacheService(http, "/"));
    ServiceManager::GetInstance()->AddService(new UrlImageCacheManager());

    struct Case {
        std::string url;
        bool shown;
    };
    // No route is registered for /missing.png, so the server answers 404. /text.png has a
    // picture's extension but an HTML body, which shows that the content decides and not the name.
    const Case cases[] = {{server.url("/ana.png"), true},
                          {server.url("/missing.png"), false},
                          {server.url("/text.png"), false},
                          {"file:///etc/passwd", false}};
    for (const Case& c : cases) {
        // A new row for each address keeps the picture state of one case from leaking into the
        // next.
        Engine::SharedPtr<HudLeaderBoardWidget> fresh(new HudLeaderBoardWidget(scene->CreateDialog("leaderboard_bar")));
        fresh->SetPictureUrl(c.url);
        // A frame of the picture alone (the bar's images have no art here).
        Content::Testing::DrawFrame(*fresh->GetPictureDrawer());
        // The deadline turns a download that never ends into a failed assertion below instead of a
        // hung run. The short sleep leaves time for the transfer between updates.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (fresh->GetPicture().IsDownloading() && std::chrono::steady_clock::now() < deadline) {
            ServiceManager::GetInstance()->UpdateAll(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(fresh->GetPicture().IsDownloading()) << c.url;
        Engine::TextureDrawerImageDelayed* drawer = fresh->GetPictureDrawer();
        // A good picture has a texture, a visible drawer and state 1. After a failure the drawer
        // is empty and hidden and the state is 0.
        EXPECT_EQ(drawer->GetTexture() != nullptr, c.shown) << c.url;
        EXPECT_EQ(drawer->IsVisible(), c.shown) << c.url;
        EXPECT_EQ(fresh->GetPicture().GetPictureState(), c.shown ? 1 : 0) << c.url;

        // Drawn again: a failed picture is not asked for again.
        Content::Testing::DrawFrame(*fresh->GetPictureDrawer());
        EXPECT_FALSE(fresh->GetPicture().IsDownloading()) << c.url;
    }
}

// The picture cache over a local server: a stored copy answers at once without the network,
// a day-old one is fetched again behind it, a corrupt one or one in the older bare form is
// replaced, and a page that is no picture is neither handed on nor kept.
TEST_F(HudLeaderBoardWidgetTest, PicturesAreStoredAndServedFromTheCacheFolder)
{
    // Records what the cache hands back. The count tells an answer without a picture, which leaves
    // bytes empty, from no answer at all.
    struct Answers : IUrlImageHandler {
        void OnImageDownloaded(const std::string* _bytes, const std::string&) override
        {
            ++count;
            bytes = _bytes ? *_bytes : std::string();
        }
        int count = 0;
        std::string bytes;
    };
    Tools::Image picture(4, 4, 4);
    std::vector<uint8_t> pngBytes;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(picture, pngBytes, error)) << error;
    const std::string png(pngBytes.begin(), pngBytes.end());
    // Atomic because the server's handlers run on its own threads while the test reads the number.
    std::atomic<int> fetches = 0;
    testsupport::LoopbackServer server;
    server.server().Get(R"(/(\w+)\.png)", [&](const httplib::Request&, httplib::Response& _response) {
        ++fetches;
        _response.set_content(png, "image/png");
    });
    server.server().Get("/page", [&](const httplib::Request&, httplib::Response& _response) {
        ++fetches;
        _response.set_content("<html></html>", "text/html");
    });
    ASSERT_TRUE(server.start());
    auto* http = new Crosslane_Legacy::HttpRequestService(2);
    ServiceManager::GetInstance()->AddService(http);
    auto* kitCache = new Crosslane_Legacy::UrlImageCacheService(http, "/");
    ServiceManager::GetInstance()->AddService(kitCache);
    auto* cache = new UrlImageCacheManager();
    ServiceManager::GetInstance()->AddService(cache);
    const std::string folder = "cache://fbcache_test";
    // Runs the services until the condition holds or 30 seconds pass, then returns the condition
    // evaluated once more. A timeout therefore yields false and fails the ASSERT_TRUE around the
    // call.
    auto pump = [&](auto _done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!_done() && std::chrono::steady_clock::now() < deadline) {
            ServiceManager::GetInstance()->UpdateAll(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return _done();
    };
    auto realPath = [](const std::string& _path) {
        const Engine::String path(_path.c_str());
        return std::filesystem::path(
            Engine::Platform::File::ResolvePath(path, Engine::Platform::File::GetScheme(path)).CStr());
    };

    const std::string url = server.url("/friend.png");
    const std::filesystem::path stored = realPath(folder + kitCache->GetCacheFileName(url));
    // Copies left by an earlier run are removed first. One of them could answer the first request
    // without a fetch and upset the counts below.
    std::filesystem::remove_all(stored.parent_path());
    Answers first;
    cache->RequestImage(url, &first, folder);
    ASSERT_TRUE(pump([&] { return first.count == 1; }));
    EXPECT_EQ(first.bytes, png);
    EXPECT_TRUE(std::filesystem::exists(stored));

    Answers again;
    // No pump follows this request: the handler has to be called before RequestImage returns, and
    // the fetch count has to stay at 1.
    cache->RequestImage(url, &again, folder);
    EXPECT_EQ(again.count, 1) << "answered at once from the folder";
    EXPECT_EQ(again.bytes, png);
    EXPECT_EQ(fetches, 1);

    // A copy saved 25 hours ago (the saved time is the file's first four bytes).
    std::string file;
    {
        std::ifstream in(stored, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    // 25 hours are 90000 seconds, 3600 more than a day, so the copy is just past the age at which
    // it is fetched again.
    const uint32_t old = uint32_t(Engine::Time::Now()) - 25 * 3600;
    // The time is stored with its lowest byte first: 0x01020304 would be written as 04 03 02 01.
    // The rest of the file, picture included, stays as it was.
    for (int i = 0; i < 4; ++i)
        file[std::size_t(i)] = char(uint8_t(old >> (8 * i)));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next request reads the file.
    std::ofstream(stored, std::ios::binary | std::ios::trunc) << file;
    // Reads the saved time back through the cache service itself, or gives 0 when no copy can be
    // loaded.
    auto savedTime = [&] {
        std::string bytes;
        uint32_t time = 0;
        return kitCache->LoadCached(url, bytes, folder, time) ? time : 0u;
    };
    Answers aged;
    cache->RequestImage(url, &aged, folder);
    EXPECT_EQ(aged.count, 1) << "the old copy answers at once";
    // Waits for a newer saved time and not for the fetch count, because the server counts a
    // request before its answer has been stored. The handler is not called a second time for this
    // refresh, as the count of 1 below checks.
    ASSERT_TRUE(pump([&] { return savedTime() > old; })) << "and is fetched again";
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(aged.count, 1);

    // This text is long enough to have four bytes where the saved time belongs, so the copy has to
    // be turned down for its content.
    std::ofstream(stored, std::ios::binary | std::ios::trunc) << "not a picture";
    Answers replaced;
    cache->RequestImage(url, &replaced, folder);
    EXPECT_EQ(replaced.count, 0) << "a corrupt copy is not served";
    ASSERT_TRUE(pump([&] { return replaced.count == 1; }));
    EXPECT_EQ(replaced.bytes, png);
    // A stored file is an 8-byte header followed by the unchanged picture bytes.
    EXPECT_EQ(std::filesystem::file_size(stored), 8 + png.size());
    // Writes the picture alone, so its own first bytes stand where the header should be. Such a
    // file has to count as a miss, not as a picture with an odd saved time.
    std::ofstream(stored, std::ios::binary | std::ios::trunc).write(png.data(), std::streamsize(png.size()));
    Answers bare;
    cache->RequestImage(url, &bare, folder);
    EXPECT_EQ(bare.count, 0) << "a copy stored without the header is fetched again";
    ASSERT_TRUE(pump([&] { return bare.count == 1; }));
    EXPECT_EQ(bare.bytes, png);

    // The request succeeds over HTTP but delivers HTML. The handler is still called once, so a
    // caller waiting for an answer is not left hanging, but it gets no bytes and nothing is
    // written to the folder.
    const std::string page = server.url("/page");
    Answers text;
    cache->RequestImage(page, &text, folder);
    ASSERT_TRUE(pump([&] { return text.count == 1; }));
    EXPECT_EQ(text.bytes, "") << "only pictures are handed on";
    EXPECT_FALSE(std::filesystem::exists(realPath(folder + kitCache->GetCacheFileName(page))));
    std::filesystem::remove_all(stored.parent_path());
}

// Pictures drawn in one frame past the budget of 50: the oldest drawn give their textures
// back; a picture drawn twice counts twice; one destroyed while listed is forgotten.
TEST_F(HudLeaderBoardWidgetTest, PicturesPastTheBudgetOfFiftyGiveBackTheOldestTextures)
{
    Tools::Image picture(4, 4, 4);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(picture, png, error)) << error;
    // The frame number is a static shared by the whole process. It is saved here because the loop
    // below overwrites it, and put back at the end.
    const uint32_t savedFrame = Engine::Node::s_frameNumber;
    // The list has to exist before the first image is drawn, and it is destroyed only after the
    // images of the last case are gone.
    LeaderboardScreenImage::CreateImageList();

    // For each case, how many pictures survive until the trim, whether each is listed twice, and
    // how many must lose their texture.
    struct Case {
        uint32_t pictures;
        bool drawnTwice;
        uint32_t released;
    };
    // 60 pictures are 10 over the budget of 50, so 10 are released. 30 pictures drawn twice make
    // 60 entries; the 10 oldest entries belong to 5 pictures, so 5 are released. Exactly 50
    // releases none.
    const Case cases[] = {{60, false, 10}, {50, false, 0}, {30, true, 5}, {51, false, 1}};
    for (const Case& c : cases) {
        std::vector<Engine::SharedPtr<Engine::TextureDrawerImageDelayed>> drawers;
        // Declared after the drawers, so the images are destroyed first, while their drawers still
        // exist. That also takes them off the list before the next case.
        std::vector<std::unique_ptr<LeaderboardScreenImage>> images;
        for (uint32_t i = 0; i < c.pictures + 1; ++i) {
            drawers.emplace_back(new Engine::TextureDrawerImageDelayed(0.0f, 0.0f, 8.0f, 8.0f));
            // Each drawer gets its texture directly from the bytes, without a download, so a
            // missing texture after the trim can only mean that it was given back.
            drawers.back()->LoadFromBytes("friend", png.data(), png.size(), false);
            ASSERT_NE(drawers.back()->GetTexture(), nullptr);
            images.push_back(std::make_unique<LeaderboardScreenImage>());
            images.back()->SetImageDrawer(drawers.back().Get());
        }
        // Drawn newest last; the extra picture is drawn first and destroyed before the trim.
        for (uint32_t i = 0; i < c.pictures + 1; ++i) {
            // A separate frame number for each picture lets the drawn stamp be checked below.
            // Firing the signals by hand stands for drawing; the second one adds the second entry.
            Engine::Node::s_frameNumber = 1000 + i;
            drawers[i]->m_drawn.Fire();
            if (c.drawnTwice)
                drawers[i]->m_notified.Fire();
        }
        images.front().reset();
        LeaderboardScreenImage::TrimImages();
        // Starts at 1, because picture 0 was destroyed before the trim. With 60 pictures, drawers
        // 1 to 10 must be empty and 11 to 60 must keep their textures.
        for (uint32_t i = 1; i < c.pictures + 1; ++i)
            EXPECT_EQ(drawers[i]->GetTexture() == nullptr, i <= c.released)
                << c.pictures << " pictures, the one drawn " << i << "th";
        // The last picture has index c.pictures, so with 60 pictures its stamp is 1060.
        EXPECT_EQ(images.back()->GetDrawnStamp(), 1000 + c.pictures);
    }
    LeaderboardScreenImage::DestroyImageList();
    Engine::Node::s_frameNumber = savedFrame;
}

// A friend row built from the shipped layout's template as a list builds it.
FriendWidget* BuildFriendRow(Scene& _layout)
{
    // The template's first button names, in upGraphicCompositeId, the dialog that holds its face.
    // The row is made from both, and a missing dialog or button gives null, which the caller
    // asserts on.
    GUIScene& layout = _layout.GetLayout();
    GUIDialog* row = layout.FindDialog("friend_row");
    if (row == nullptr || row->buttons.empty())
        return nullptr;
    GUIDialog* face = layout.FindDialog(row->buttons.front().upGraphicCompositeId);
    return face != nullptr ? new FriendWidget("friend", row->buttons.front(), Scene::BuildDialog(*face, layout)) : nullptr;
}

TEST_F(HudLeaderBoardWidgetTest, AFriendRowCutsLongNamesTogglesItsTickAndShowsItsModesIcon)
{
    Engine::SharedPtr<Scene> shipped(Scene::Load("rom://screen_friend_widget.json"));
    ASSERT_TRUE(shipped);
    Engine::SharedPtr<FriendWidget> friendRow(BuildFriendRow(*shipped));
    ASSERT_TRUE(friendRow);
    auto* label = static_cast<TextLabel*>(friendRow->FindWidget("NameLabel", true));
    Engine::Node* tick = friendRow->FindWidget("icon_tick", true);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->IsVisible());
    bool hasPictureDrawer = false;
    // The picture drawer is looked for by type among the direct children of Avatar, as the test
    // has no name for it.
    for (Engine::Node* child = friendRow->FindWidget("Avatar", true)->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling())
        hasPictureDrawer |= Engine::IsInstanceOf<Engine::TextureDrawerImageDelayed>(child);
    EXPECT_TRUE(hasPictureDrawer);

    // Every character 10 wide: 21 of them fit below 220.
    constexpr uint32_t kEvenFont = 0x7E57F047;
    auto* font = new Engine::Font(0x7001);
    // The range from space to 'z' covers the letters of both names and the dots of the ellipsis,
    // so the measured widths are exact.
    for (int32_t c = ' '; c <= 'z'; ++c)
        font->AddGlyph(c, 0, 0, 8, 16, 0, 0, 10);
    Engine::GetFontMap().Insert(kEvenFont, font);
    label->SetFont(kEvenFont);
    friendRow->SetName("Ana");
    EXPECT_STREQ(label->GetText().CStr(), "Ana");
    const std::string longName = "Maximiliana Wolfeschlegelsteinhausenberg";
    ASSERT_EQ(longName.size(), 40u);
    // 40 characters would be 400 wide. 18 letters and three dots are 21 characters, or 210; one
    // letter more would make 220, which is no longer below the limit. Only the label is cut:
    // GetFriendName keeps the full name.
    friendRow->SetName(longName.c_str());
    EXPECT_EQ(std::string(label->GetText().CStr()), longName.substr(0, 18) + "...");
    EXPECT_EQ(std::string(friendRow->GetFriendName().CStr()), longName);

    std::vector<bool> told;
    // Collects the selection signal's values in order, so both the number of calls and their
    // values can be compared at once.
    struct Listener : Crosslane_Legacy::SignalListener {
        std::vector<bool>* told = nullptr;
        void On(bool _selected) { told->push_back(_selected); }
    } listener;
    listener.told = &told;
    friendRow->m_selectionChanged.Connect({&listener, &Listener::On});
    const Engine::Vec2 at(0.0f, 0.0f);
    // The first tap selects and the second deselects. The row shrinks to 0.95 while it is held and
    // returns to full size on release.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(friendRow->OnTouchBegin(at, at));
        EXPECT_FLOAT_EQ(friendRow->GetTransform()->GetScale().x, 0.95f);
        friendRow->OnTouchEnd(at, at, false);
        EXPECT_FLOAT_EQ(friendRow->GetTransform()->GetScale().x, 1.0f);
    }
    // A third touch, ended as cancelled. Had it counted as a tap, it would have selected the row
    // again and added a third value.
    friendRow->OnTouchBegin(at, at);
    friendRow->OnTouchEnd(at, at, true);
    EXPECT_EQ(told, (std::vector<bool>{true, false})) << "a cancelled touch tells nothing";
    EXPECT_FALSE(tick->IsVisible());
    EXPECT_FALSE(friendRow->IsSelected());

    // One digit for each icon, in the order gift, sent gift, help, so a single comparison also
    // proves that the other two are hidden.
    const auto icons = [&] {
        std::string visible;
        for (const char* name : {"icon_gift", "icon_sent_gift", "icon_help"})
            visible += friendRow->FindWidget(name, true)->IsVisible() ? "1" : "0";
        return visible;
    };
    friendRow->SetMode(FriendWidget::eMode_Help);
    EXPECT_EQ(icons(), "001");
    friendRow->SetMode(2);
    EXPECT_EQ(icons(), "001") << "an unknown mode keeps the icons";
    friendRow->SetMode(FriendWidget::eMode_GiftSent);
    EXPECT_EQ(icons(), "010");
    friendRow->SetMode(FriendWidget::eMode_GiftRequest);
    EXPECT_EQ(icons(), "100");
}

// A picture whose drawer is taken away while it downloads: the request is cancelled at once,
// and its answer, let through afterwards, reaches neither the image nor the drawer.
TEST_F(HudLeaderBoardWidgetTest, ADrawerTakenAwayMidDownloadCancelsItAndTheLateAnswerChangesNothing)
{
    Tools::Image picture(4, 4, 4);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(picture, png, error)) << error;
    const std::string bytes(png.begin(), png.end());
    // Holds the slow answer back until the test has cancelled it. It is atomic because a server
    // thread polls it while the test thread sets it.
    std::atomic<bool> release{false};
    testsupport::LoopbackServer server;
    server.server().Get("/slow.png", [&](const httplib::Request&, httplib::Response& _response) {
        // The limit lets the handler finish even if the test stops at a failed assertion before
        // setting release.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        _response.set_content(bytes, "image/png");
    });
    server.server().Get("/marker.png", [&](const httplib::Request&, httplib::Response& _response) {
        _response.set_content(bytes, "image/png");
    });
    ASSERT_TRUE(server.start());
    // One transfer at a time: the marker's answer comes after the cancelled one.
    auto* http = new Crosslane_Legacy::HttpRequestService(1);
    ServiceManager::GetInstance()->AddService(http);
    ServiceManager::GetInstance()->AddService(new Crosslane_Legacy::UrlImageCacheService(http, "/"));
    ServiceManager::GetInstance()->AddService(new UrlImageCacheManager());

    Engine::SharedPtr<Engine::TextureDrawerImageDelayed> drawer(
        new Engine::TextureDrawerImageDelayed(0.0f, 0.0f, 8.0f, 8.0f));
    LeaderboardScreenImage slow;
    slow.SetName(server.url("/slow.png"));
    slow.SetImageDrawer(drawer.Get());
    drawer->m_drawn.Fire();
    // Asserted first, so that the check after the drawer is removed proves a cancellation and not
    // a download that never began.
    ASSERT_TRUE(slow.IsDownloading());
    slow.SetImageDrawer(nullptr);
    EXPECT_FALSE(slow.IsDownloading()) << "the pending address is cleared";

    // Set only after the cancellation, so the server's answer cannot have come before it.
    release = true;
    Engine::SharedPtr<Engine::TextureDrawerImageDelayed> markerDrawer(
        new Engine::TextureDrawerImageDelayed(0.0f, 0.0f, 8.0f, 8.0f));
    // The marker's request waits its turn behind the slow one on the single transfer. Once the
    // marker is done, the slow answer has had its chance to do harm, so the checks below need no
    // fixed waiting time.
    LeaderboardScreenImage marker;
    marker.SetName(server.url("/marker.png"));
    marker.SetImageDrawer(markerDrawer.Get());
    markerDrawer->m_drawn.Fire();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (marker.IsDownloading() && std::chrono::steady_clock::now() < deadline) {
        ServiceManager::GetInstance()->UpdateAll(16.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Shows that the loop ended because the marker's picture arrived and not because time ran out.
    ASSERT_NE(markerDrawer->GetTexture(), nullptr);
    EXPECT_EQ(drawer->GetTexture(), nullptr);
    // A failed picture has state 0, as the fetching test checks, so 1 means the cancelled request
    // was not recorded as a failure.
    EXPECT_EQ(slow.GetPictureState(), 1) << "the late answer is not the image's";
    EXPECT_FALSE(slow.IsDownloading());
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
