/*
 * Runs the built bundle through the engine itself: packs are loaded, timelines played to their
 * end, pictures drawn offscreen and read back, and the helpers of BundleTesting tried on known
 * cases. The PackBundle fixture sets up the bundle before each test, and LoadedPacks fills one
 * shared asset manager the first time a test asks for it. That manager is also the one
 * TextureDrawer uses, so tests that create drawers call LoadedPacks first. The timeline test
 * replaces the engine's clock with a hand-driven one and puts it back at the end.
 */
#include "assets/tests/BundleTesting.h"
#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/WidgetDrawer.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashPlayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "tools/bundle/BundleBaker.h"
#include "tools/content/ContentIds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Kelvane::Content::Testing {
namespace {

using Tools::AssetRegistry;
using namespace Engine;

// Moves only when a test adds to it, so playing a timeline takes no real time and gives the same
// steps on every machine.
uint64_t s_clockMs = 0;

uint64_t TestClock()
{
    return s_clockMs;
}

// Counts instead of setting a flag, so a timeline that reports its end twice in one update is
// noticed.
struct FinishCounter : FlashPlayerNode::IAnimationListener {
    void OnAnimationFinished(FlashPlayerNode*) override { ++count; }
    int count = 0;
};

// The bundle over the offscreen view; the tests that draw or play load every pack of
// the registry at scale 2, once, into the manager the drawers use.
class PackBundle : public ::testing::Test {
protected:
    // The drawers are detached before the manager is deleted, so TextureDrawer is not left with a
    // pointer to freed memory. Clearing s_manager lets a repeated run of the suite load the packs
    // afresh; if no test loaded them, the delete acts on null and does nothing.
    static void TearDownTestSuite()
    {
        TextureDrawer::SetAssetManager(nullptr);
        delete s_manager;
        s_manager = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so the bodies can rely on
        // the view and the bundle folders.
        ASSERT_TRUE(UseBuiltBundle()) << "no offscreen GL context on this machine";
    }

    // Must be called from within a test, after SetUp has set the folders. Loading waits for the
    // first caller, so a run of only the registry tests does not pay for it.
    static AssetManager& LoadedPacks()
    {
        if (s_manager == nullptr) {
            s_manager = new AssetManager();
            // The names go in without an ending such as "_x2.pack", unlike the full file names
            // ResolveRegistry puts together itself.
            for (const auto& [number, pack] : GameRegistry().GetPacks())
                s_manager->LoadPackfile(String(("locale/EN/" + pack.name).c_str()));
            TextureDrawer::SetAssetManager(s_manager);
        }
        return *s_manager;
    }

    static AssetManager* s_manager;
};

AssetManager* PackBundle::s_manager = nullptr;

TEST_F(PackBundle, EveryRowResolvesWithItsKindAtBothScales)
{
    for (uint8_t scale : {uint8_t(2), uint8_t(4)}) {
        // ResolveRegistry opens the packs for itself, so the shared manager is neither needed nor
        // changed here.
        for (const std::string& finding : ResolveRegistry(GameRegistry(), scale)) {
            ADD_FAILURE() << finding;
        }
    }
}

TEST_F(PackBundle, AMissingPictureFailsNamingItsIdAndUser)
{
    // The aqua bubble's row under an id no pack holds, as if its picture were gone.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("missing_picture_registry_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file("assets/packs.tsv", folder / "packs.tsv", std::filesystem::copy_options::overwrite_existing);
    // The first row is a real picture that must resolve, so the single finding expected below can
    // come only from the second. The temporary stream closes at the end of the statement, so the
    // rows are on disk before Read.
    std::ofstream(folder / "ids.tsv") << "0xD9886A23\tregion\t15\t58x58\tblue\t-\tBubbleArt colour texture blue\n"
                                      << "0x0BADF00D\tregion\t15\t58x58\taqua\t-\tBubbleArt colour texture aqua\n";
    AssetRegistry registry;
    ASSERT_TRUE(registry.Read(folder.string()));
    const std::vector<std::string> findings = ResolveRegistry(registry, 2);
    // Removed before the checks, so a failing one does not leave the folder behind.
    std::filesystem::remove_all(folder);
    // One finding, not two: CheckPages skips a picture that was not found, leaving it to the row's
    // own check.
    ASSERT_EQ(findings.size(), 1u);
    // rfind from position 0 can match only at the start, so the finding has to begin with the
    // row's id and user.
    EXPECT_EQ(findings[0].rfind("0x0BADF00D (BubbleArt colour texture aqua): a region of locale/EN/Level_x2.pack", 0), 0u)
        << findings[0];
    EXPECT_NE(findings[0].find("is in no pack"), std::string::npos) << findings[0];
}

// A plain TEST without the fixture, since it compares ids with the registry and needs neither
// packs nor a view.
TEST(EffectPictures, EveryParticlePictureOfTheShotsAndPopsIsARegionOfTheRegistry)
{
    // ResolveRegistry proves each row is in the bundle; this proves each picture has its row.
    for (const uint32_t id : Fizzgrove::ParticleEffectLibrary::kEffectTextures) {
        const auto& rows = GameRegistry().GetRows();
        const auto row = std::find_if(rows.begin(), rows.end(), [id](const AssetRegistry::Row& _row) {
            return _row.kind == AssetRegistry::Kind::Region && _row.numericId == id;
        });
        char name[16];
        std::snprintf(name, sizeof(name), "0x%08X", id);
        EXPECT_NE(row, rows.end()) << "particle picture " << name << " is no region row of assets/ids.tsv";
    }
}

// Everything the code waits on: the "once" timelines and the birds' animations.
TEST_F(PackBundle, AwaitedTimelinesReportTheirEndWithinTheirLength)
{
    constexpr uint64_t kFrameMs = 16;
    SetTickSource(&TestClock);
    // The limit of 100 ms is well above the 16 ms step, so no step of the loop is cut short.
    SetMaxFrameDelta(100);
    s_clockMs = 1000;
    // One tick before any timeline exists, so the jump from the earlier clock to 1000 is not
    // charged to the first one played.
    Tick();
    int checked = 0;
    for (const AssetRegistry::Row& row : GameRegistry().GetRows()) {
        if (row.kind != AssetRegistry::Kind::Timeline || (row.templateName != "once" && row.templateName != "bird"))
            continue;
        // The cast is unchecked; that the asset is a timeline is shown by
        // EveryRowResolvesWithItsKindAtBothScales.
        auto* data = static_cast<FlashAnimationData*>(LoadedPacks().GetAsset(row.numericId));
        ASSERT_NE(data, nullptr) << row.Describe();
        FinishCounter finished;
        SharedPtr<FlashPlayerNode> node(new FlashPlayerNode(kFlashOnce, &finished));
        node->Play(data);
        EXPECT_EQ(finished.count, 0) << row.Describe() << " ended inside its first play, before anyone listened";
        const float length = node->GetPlayer()->GetDuration();
        EXPECT_GT(length, 0.0f) << row.Describe();
        float elapsed = 0.0f;
        // The extra 0.1 s bounds the wait, so a timeline that does not report its end fails the
        // count below instead of hanging the test.
        while (finished.count == 0 && elapsed <= length + 0.1f) {
            s_clockMs += kFrameMs;
            Tick();
            node->UpdateTree();
            elapsed += kFrameMs / 1000.0f;
        }
        EXPECT_EQ(finished.count, 1) << row.Describe();
        // The end is noticed on a frame, so it may come up to one frame late. A length of 0.5 s is
        // not reached after 31 steps (0.496 s) but is after 32 (0.512 s), within the 0.516 s
        // allowed.
        EXPECT_LE(elapsed, length + kFrameMs / 1000.0f) << row.Describe();
        ++checked;
    }
    // Gives the clock back, so later tests in the same program do not find it standing still.
    SetTickSource(nullptr);
    ResetFrameClock();
    // Guards the filter above: if the template names changed, the loop would skip the rows and
    // pass unnoticed.
    EXPECT_GT(checked, 300);
}

TEST_F(PackBundle, BubbleColourTexturesShowTheirColourAtTheCentre)
{
    const uint32_t colourTextures[] = {0xAD77E6E5, 0xD9886A23, 0x559AE67A, 0xF3480937,
                                       0x6366A45F, 0xED2E8465, 0x77E53D08, 0x5CD9DDDD};
    // Called for its effect: it gives TextureDrawer the manager that the drawers below take their
    // pictures from.
    LoadedPacks();
    DrawCallQueue queue;
    DrawCallQueue::SetCurrent(&queue);
    Platform::InitialiseGraphics();
    for (uint32_t id : colourTextures) {
        const auto row = std::find_if(GameRegistry().GetRows().begin(), GameRegistry().GetRows().end(),
                                      [id](const AssetRegistry::Row& _row) { return _row.numericId == id; });
        ASSERT_NE(row, GameRegistry().GetRows().end());
        uint8_t rgb[3];
        // The expected colour comes from the row's template name, so the test compares the baked
        // picture with the registry and keeps no colours of its own.
        ASSERT_TRUE(AssetRegistry::GetTemplateColour(row->templateName, rgb)) << row->Describe();
        SharedPtr<TextureDrawer> drawer(TextureDrawer::Create(id, 2.0f, 0, 0, false));
        drawer->SetPosition(Vec2(Engine::Testing::kViewWidth / 2.0f, Engine::Testing::kViewHeight / 2.0f));
        Platform::SetClearColour(Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
        Platform::BeginFrame();
        Platform::Clear(true, false);
        drawer->Render();
        // Render only puts the draw calls in the queue; Flush issues them, so the pixel has to be
        // read after it.
        queue.Flush();
        DrawCall::ResetScratch();
        const Colour centre = Engine::Testing::ReadPixel(Engine::Testing::kViewWidth / 2, Engine::Testing::kViewHeight / 2);
        // A channel may differ by 3 out of 255, which leaves room for rounding. The frame was
        // cleared to black, so a bubble that was not drawn fails on any channel brighter than
        // that.
        EXPECT_NEAR(centre.r, rgb[0], 3) << row->Describe();
        EXPECT_NEAR(centre.g, rgb[1], 3) << row->Describe();
        EXPECT_NEAR(centre.b, rgb[2], 3) << row->Describe();
    }
    // The queue is a local variable, so it must stop being the current one before it goes out of
    // scope.
    DrawCallQueue::SetCurrent(nullptr);
}

// Every frame row keeps its border when stretched: its region carries the border in layout
// pixels, and a layout's picture of it gets the drawer that stretches by it.
TEST_F(PackBundle, FramesCarryTheirBordersToTheLayoutsDrawers)
{
    AssetManager& packs = LoadedPacks();
    size_t frames = 0;
    for (const AssetRegistry::Row& row : GameRegistry().GetRows()) {
        // A slice of 0 marks a plain picture; any other value is the border's width, compared
        // below with what the region carries.
        if (row.slice == 0)
            continue;
        ++frames;
        const auto* region = dynamic_cast<const TextureRegion*>(packs.GetAsset(row.numericId));
        ASSERT_NE(region, nullptr) << row.Describe();
        EXPECT_EQ(region->m_scaledBorderLeft, row.slice) << row.Describe();
        EXPECT_EQ(region->m_scaledBorderBottom, row.slice) << row.Describe();
        SharedPtr<TextureDrawer> drawer(TextureDrawer::CreateFitted(row.numericId, 2.0f));
        EXPECT_TRUE(IsInstanceOf<WidgetDrawer>(drawer.Get())) << row.Describe();
    }
    // Keeps the test from passing when the registry has no rows with a slice.
    EXPECT_GE(frames, 2u) << "the panel and the button face at the least";
}

// A plain picture drawn far from its shape is found by its nearest named node and its row;
// a frame that stretches by its borders, a picture in its own shape, a hidden one and a
// clear one are not.
TEST_F(PackBundle, AStretchedPictureIsFoundByItsWidgetAndRow)
{
    LoadedPacks();
    constexpr uint32_t kStarSlot = 0x5A0C0900; // 56 x 56, no borders
    constexpr uint32_t kPanel = 0x5A0C0001; // a nine-slice frame
    SharedPtr<Node> root(new Node());
    // Puts an unnamed drawer under a named holder, so the search has to climb to find the widget's
    // name. The rectangle is centred on the holder's origin. The returned holder belongs to the
    // tree and is valid as long as root is.
    const auto add = [&](const char* _name, uint32_t _id, float _width, float _height) {
        auto* holder = new Node();
        holder->SetName(_name);
        TextureDrawer* drawer = TextureDrawer::CreateFitted(_id, 2.0f);
        drawer->SetRect(Rect{-_width / 2.0f, -_height / 2.0f, _width / 2.0f, _height / 2.0f});
        holder->AddChild(drawer);
        root->AddChild(holder);
        return holder;
    };
    add("row_plate", kStarSlot, 480.0f, 92.0f);
    add("frame", kPanel, 480.0f, 92.0f);
    // Slightly out of shape but within the limit: 70 / 56 = 1.25, below 1.5.
    add("slot", kStarSlot, 70.0f, 56.0f);
    add("hidden", kStarSlot, 480.0f, 92.0f)->SetVisible(false);
    // The alpha is set on the drawer and not on its holder, so the search has to reach the drawer
    // itself before giving up.
    add("clear", kStarSlot, 480.0f, 92.0f)->GetFirstChild()->SetAlpha(0.0f);
    // A square drawn square but squashed by its parent's scale.
    add("squashed", kStarSlot, 56.0f, 56.0f)->SetScale(Vec3(1.0f, 0.25f, 1.0f));

    const std::vector<StretchedPicture> found = StretchedPicturesUnder(*root, 1.5f);
    // The two results come in the order the holders were added, as the search visits children from
    // first to last.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].widget, "row_plate");
    EXPECT_EQ(found[0].row, "0x5A0C0900");
    EXPECT_NE(found[0].fault.find("at 480x92, a picture of 56x56"), std::string::npos) << found[0].fault;
    EXPECT_EQ(found[1].widget, "squashed");
}

} // namespace
} // namespace Kelvane::Content::Testing
