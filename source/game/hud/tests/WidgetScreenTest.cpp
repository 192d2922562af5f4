#include "crosslane/HttpRequestService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/game/hud/HudLeaderBoardWidget.h"
#include "source/game/hud/ProgressBar.h"
#include "source/game/hud/QuestWidget.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/LayoutFile.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/network/Leaderboards/UrlImageCacheManager.h"
#include "source/screens/EventHub/MiniEventHudSection.h"
#include "testsupport/LoopbackServer.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>

namespace Kelvane::Fizzgrove::Tests::WidgetScreen {
namespace {

using Engine::SharedPtr;
using Engine::Vec2;

constexpr uint32_t kScoreMeterFill = 0xF96F92A1; // yellow, Level pack
constexpr uint32_t kPrizeDisc = 0xBDC8856D;      // a disc, Map pack
constexpr uint32_t kEventIcon = 0x4575D500;      // another disc, Map pack
// The screen is laid out at 640 x 480 and drawn at a tenth of that into the 64 x 48 view.
constexpr float kScreenScale = 0.1f;

class QuestHalfDone : public IQuest {
public:
    uint32_t GetQuestId() const override { return 1; }
    Engine::String GetTitleKey() const override { return ""; }
    uint32_t GetIconId() const override { return kPrizeDisc; }
    int32_t GetTargetAmount() const override { return 0; }
    uint32_t GetRewardIconId() const override { return kPrizeDisc; }
    int32_t GetRewardAmount() const override { return 5; }
    bool IsCompleted() const override { return false; }
    int32_t GetCurrentCount() const override { return 1; }
    int32_t GetTargetCount() const override { return 2; }
};

Button* MakeDiscPeg()
{
    auto* face = new Dialog("peg");
    // Faces are laid out from their top left corner.
    face->AddWidget(new Image("peg_disc", Vec2(32.0f, 32.0f), Vec2(1.0f, 1.0f), kPrizeDisc, Vec2(64.0f, 64.0f), false,
                              false, false));
    face->AddWidget(new TextLabel("reward_amount", "", 0u, TextLabel::kCentre));
    face->AddWidget(new Dialog("image_tick"));
    return new Button("peg", Vec2(0.0f, 0.0f), face, Vec2(0.0f, 0.0f), 0);
}

// Every out-of-level widget on one screen from the shipped layouts: a half-full bar, a tiered
// bar with three pegs, a friend's row with a picture from a local server, a half-done quest row
// and the running event's button.
class WidgetScreenTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        UseHudBundle();
        Content::Testing::LoadBundlePack("GUI");
        Content::Testing::LoadBundlePack("Map");
        // The event button's texts are measured in the shipped fonts.
        Content::Testing::LoadBundlePack("fonts_EN");
        ASSERT_TRUE(Engine::LoadFonts(Engine::GetFontMap(), "fonts_EN.json"));
    }
    // The program's other tests measure their texts without fonts.
    static void TearDownTestSuite() { Engine::UnloadFonts(Engine::GetFontMap(), "fonts_EN.json"); }

    // The pixel under a point of a node, in the last frame.
    static Engine::Colour PixelAt(Engine::Node* _node, const Vec2& _local = Vec2(0.0f, 0.0f))
    {
        const Vec2 at = _node->GetWorldTransform().TransformPoint(_local);
        return Engine::Testing::ReadPixel(int(at.x), int(at.y));
    }
    static int Brightness(const Engine::Colour& _colour) { return int(_colour.r) + _colour.g + _colour.b; }
    // The screen box of a node's local rectangle from _min to _max.
    static Engine::Rect WorldBox(Engine::Node* _node, const Vec2& _min, const Vec2& _max)
    {
        const Vec2 a = _node->GetWorldTransform().TransformPoint(_min);
        const Vec2 b = _node->GetWorldTransform().TransformPoint(_max);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
};

TEST_F(WidgetScreenTest, AHeadlessFrameShowsEachWidgetWhereItStands)
{
    // The friend's picture: plain red, served on 127.0.0.1.
    Tools::Image red(16, 16, 4);
    for (size_t i = 0; i < red.pixels.size(); i += 4) {
        red.pixels[i] = 255;
        red.pixels[i + 3] = 255;
    }
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Tools::EncodePng(red, png, error)) << error;
    testsupport::LoopbackServer server;
    server.server().Get("/friend.png", [&](const httplib::Request&, httplib::Response& _response) {
        _response.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    ASSERT_TRUE(server.start());
    auto* http = new Crosslane_Legacy::HttpRequestService(2);
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(http);
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(new Crosslane_Legacy::UrlImageCacheService(http, "/"));
    Crosslane_Legacy::ServiceManager::GetInstance()->AddService(new UrlImageCacheManager());

    // The event service lives in the bundle's application for the rest of the program; its one
    // event runs.
    Engine::Application* application = Content::Testing::TestApplication();
    auto* events = application->GetComponent<EventService>();
    if (!events) {
        events = new EventService();
        application->AddComponent(events);
    }
    events->ReadSettings(Json::Value(Json::objectValue)); // the HUD icon toggle is on
    auto* event = new EventProperties();
    event->SetState(EventProperties::kStateActive);
    event->SetIconId(kEventIcon);
    event->SetEventName("Double Score"); // wider than the button in its font
    // An hour left, open from level 0 (a profile without a map has reached none).
    event->SetTimes(uint32_t(std::time(nullptr)) - 60, uint32_t(std::time(nullptr)) + 3600);
    event->SetLevelUnlocked(0);
    events->AddEvent(event);

    SharedPtr<Engine::Node> screen(new Engine::Node());
    screen->SetScale(Engine::Vec3(kScreenScale, kScreenScale, 1.0f));

    auto* fill = Engine::TextureDrawer::Create(kScoreMeterFill, 2.0f, 0, -1, false);
    fill->SetRect(CentredRect(240.0f, 28.0f));
    auto* bar = new ProgressBar(fill, nullptr);
    bar->SetPosition(Vec2(160.0f, 60.0f));
    bar->m_target = 0.5f;
    bar->SnapToTarget();
    screen->AddChild(bar);

    auto* tieredFill = Engine::TextureDrawer::Create(kScoreMeterFill, 2.0f, 0, -1, false);
    tieredFill->SetRect(CentredRect(400.0f, 20.0f));
    auto* tiered = new TieredProgressBar(tieredFill, nullptr);
    tiered->SetPosition(Vec2(240.0f, 160.0f));
    for (const RewardTier& tier : {RewardTier{10, 5, 0, {}}, RewardTier{20, 10, 0, {}}, RewardTier{40, 50, 0, {}}})
        tiered->AddPeg(MakeDiscPeg(), tier, false, 40);
    screen->AddChild(tiered);

    SharedPtr<Scene> leaderboard(Scene::Load("rom://screen_friends_leaderboard.json"));
    ASSERT_TRUE(leaderboard);
    auto* row = new HudLeaderBoardWidget(leaderboard->CreateDialog("leaderboard_bar"));
    row->SetPosition(Vec2(0.0f, 220.0f));
    row->SetEntry("Ana", 1, 1250);
    row->SetPictureUrl(server.url("/friend.png"));
    screen->AddChild(row);

    GUIScene quests;
    std::vector<std::string> errors;
    ASSERT_TRUE(LoadLayoutFile("rom://screen_quest_rows.json", quests, errors));
    auto* quest = new QuestWidget(new QuestHalfDone(), quests);
    quest->SetPosition(Vec2(320.0f, 300.0f));
    screen->AddChild(quest);

    SharedPtr<Scene> eventHud(Scene::Load("rom://screen_mini_event_hud.json"));
    ASSERT_TRUE(eventHud);
    auto* eventHolder = new Engine::Node();
    // The section keeps to the bottom left of a screen; here its button comes to stand near (550, 380).
    eventHolder->SetPosition(Vec2(850.0f, -800.0f));
    screen->AddChild(eventHolder);
    Engine::Node* eventNode = eventHud->CreateDialog("mini_event_hud");
    ASSERT_NE(eventNode, nullptr);
    eventHolder->AddChild(eventNode);
    auto section = std::make_unique<MiniEventHudSection>(eventNode, HudSection::eAnchor_Bottom);
    ASSERT_TRUE(section->IsShown());
    for (int i = 0; i < 40; ++i)
        section->Update(50.0f);

    // The first frame asks for the picture; the frame after it arrives draws it.
    Content::Testing::StepFrame(16, *screen);
    Content::Testing::DrawFrame(*screen);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (row->GetPicture().IsDownloading() && std::chrono::steady_clock::now() < deadline) {
        Crosslane_Legacy::ServiceManager::GetInstance()->UpdateAll(16.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(row->GetPicture().IsDownloading());
    Content::Testing::StepFrame(16, *screen);
    Content::Testing::DrawFrame(*screen);

    // Bar: yellow over its left half, nothing over its right.
    const Engine::Colour barFilled = PixelAt(bar, Vec2(-60.0f, 0.0f));
    EXPECT_GT(int(barFilled.r) + barFilled.g, 300) << "bar fill";
    EXPECT_LT(int(barFilled.b), 100);
    EXPECT_LT(Brightness(PixelAt(bar, Vec2(60.0f, 0.0f))), 60) << "bar past its fill";

    // Pegs: each disc shows above the bar where its goal stands.
    for (const auto& milestone : tiered->GetMilestones())
        EXPECT_GT(Brightness(PixelAt(milestone.peg, Vec2(0.0f, -20.0f))), 150)
            << "peg at " << milestone.peg->GetTransform()->GetPosition().x;

    // Friend's row: the downloaded picture, red.
    const Engine::Colour picture = PixelAt(row->GetPictureDrawer());
    EXPECT_GT(int(picture.r), 200) << "friend's picture";
    EXPECT_LT(int(picture.g) + picture.b, 80);

    // Quest row: half its bar, cut from the left.
    Widget* questFill = quest->GetWidget("progress_bar");
    ASSERT_NE(questFill, nullptr);
    const Engine::Colour questFilled = PixelAt(questFill);
    EXPECT_GT(int(questFilled.r) + questFilled.g, 300) << "quest bar fill";
    EXPECT_LT(int(questFilled.b), 100);
    const Engine::Colour questEmpty = PixelAt(questFill, Vec2(118.0f, 0.0f));
    EXPECT_FALSE(questEmpty.r > 200 && questEmpty.g > 180 && questEmpty.b < 100) << "quest bar past its fill";

    // Event button: its icon, with the glow behind it.
    Engine::Node* button = eventNode->FindDescendant("button_mini_event");
    ASSERT_NE(button, nullptr);
    Engine::Node* icon = button->FindDescendant("image_event_icon");
    ASSERT_NE(icon, nullptr);
    const Vec2 buttonAt = button->GetWorldTransform().TransformPoint(Vec2(0.0f, 0.0f));
    const Vec2 iconAt = icon->GetWorldTransform().TransformPoint(Vec2(0.0f, 0.0f));
    EXPECT_LT(std::abs(iconAt.x - buttonAt.x), 1.0f) << "the icon stands on the button";
    EXPECT_GT(Brightness(PixelAt(icon)), 150) << "event icon";

    // Its texts, the name and the time left: each inside the button, none over another.
    const Engine::Rect face = static_cast<Button*>(button)->GetContentRect();
    const Engine::Rect box = WorldBox(button, Vec2(face.minX, face.minY), Vec2(face.maxX, face.maxY));
    std::vector<std::pair<std::string, Engine::Rect>> texts;
    std::function<void(Engine::Node*)> collect = [&](Engine::Node* _node) {
        for (Engine::Node* child = _node->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (!child->IsVisible())
                continue;
            if (auto* label = dynamic_cast<TextLabel*>(child); label && !label->GetShownText().IsEmpty())
                texts.emplace_back(label->GetName().CStr(), WorldBox(label, Vec2(0.0f, 0.0f), label->GetSize()));
            collect(child);
        }
    };
    collect(button);
    EXPECT_GE(texts.size(), 4u) << "the name and three numbers";
    for (size_t i = 0; i < texts.size(); ++i) {
        const Engine::Rect& text = texts[i].second;
        // Half a layout pixel of slack for the float sums of the transforms.
        constexpr float kSlack = 0.5f * kScreenScale;
        EXPECT_TRUE(text.minX >= box.minX - kSlack && text.maxX <= box.maxX + kSlack && text.minY >= box.minY - kSlack &&
                    text.maxY <= box.maxY + kSlack)
            << texts[i].first << " leaves the button";
        for (size_t k = i + 1; k < texts.size(); ++k) {
            const Engine::Rect& other = texts[k].second;
            const float across = std::min(text.maxX, other.maxX) - std::max(text.minX, other.minX);
            const float down = std::min(text.maxY, other.maxY) - std::max(text.minY, other.minY);
            EXPECT_FALSE(across > kSlack && down > kSlack) << texts[i].first << " over " << texts[k].first;
        }
    }

    section.reset();
    screen->RemoveAllChildren();
    events->RemoveAllEvents();
    Crosslane_Legacy::ServiceManager::DestroyInstance();
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests::WidgetScreen
