/*
 * Checks how sharing a file and showing a store page end. Both hand an address to the opener and
 * treat its end as the user closing the preview or page, and the tests reach that end either by
 * draining the run loop or by calling the controller callbacks directly. A completion or listener
 * is told once and then forgotten, so later callbacks must change nothing.
 */
#include "platform/services/PercentEncoding.h"
#include "platform/services/tests/OpenerRecord.h"
#include "tarnel/modules/pf/ShareDelegate.h"
#include "tarnel/modules/pf/StoreDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Kelvane::Platform::Testing::OpenerRecord;

class ShareTest : public ::testing::Test {
protected:
    // The content is no real PNG; the tests need only a file that exists.
    void SetUp() override { std::ofstream(m_file) << "png"; }
    void TearDown() override { std::filesystem::remove(m_file); }
    std::filesystem::path m_file = std::filesystem::temp_directory_path() / ("shared-" + std::to_string(getpid()) + ".png");
};

TEST_F(ShareTest, AnImageCompletesWhenThePreviewEndsAFileWhenTheMenuCloses)
{
    int calls = 0;
    pf::ShareDelegate share;
    share.openImageFromView("Picture", m_file.string(), [&] { ++calls; });
    EXPECT_EQ(share.sharedType(), "public.image");
    // For an image, closing the menu is not the end, since the preview may still be open.
    share.documentInteractionControllerDidDismissOptionsMenu();
    EXPECT_EQ(calls, 0);
    share.documentInteractionControllerDidEndPreview();
    EXPECT_EQ(calls, 1);
    // An empty name shows that the finished share has been let go.
    EXPECT_EQ(share.sharedName(), "");

    // Adding 10 instead of 1 tells the two completions apart: 11 at the end means each ran once.
    // The type is "public.content" although the file is the same .png, so it follows from the
    // method called and not from the extension.
    share.openFileFromView("Save", m_file.string(), [&] { calls += 10; });
    EXPECT_EQ(share.sharedType(), "public.content");
    share.documentInteractionControllerDidEndPreview();
    EXPECT_EQ(calls, 1);
    share.documentInteractionControllerDidDismissOptionsMenu();
    EXPECT_EQ(calls, 11);
}

TEST_F(ShareTest, TheOpenerGetsTheFileAndItsEndCompletesTheShare)
{
    OpenerRecord record;
    int calls = 0;
    pf::ShareDelegate share;
    share.openImageFromView("Picture", m_file.string(), [&] { ++calls; });
    // Escaped: the temporary folder's path may hold spaces.
    EXPECT_EQ(record.Lines(),
              std::vector<std::string>{"file://" + Kelvane::Platform::PercentEscape(m_file.string(), "/")});
    EXPECT_TRUE(OpenerRecord::DrainUntil([&] { return calls == 1; }));
}

TEST_F(ShareTest, APathThatNamesNoFileDoesNothing)
{
    int calls = 0;
    pf::ShareDelegate share;
    share.openFileFromView("Nothing", "/nonexistent/file", [&] { ++calls; });
    EXPECT_EQ(share.sharedName(), "");
    // Draining would run a completion that had been queued, so a count of 0 afterwards shows that
    // none was.
    Kelvane::Platform::RunLoop::Main().Drain();
    EXPECT_EQ(calls, 0);
}

// Joins the calls into one string, so that a single comparison checks their number and their
// order.
struct StoreSteps : pf::StoreListener {
    void onStoreConnectionFailed() override { steps += "failed "; }
    void onStorePresented() override { steps += "presented "; }
    void onStoreDismissed() override { steps += "dismissed "; }
    std::string steps;
};

TEST(StoreDelegate, ThePageOpensInTheBrowserAndItsEndDismissesIt)
{
    OpenerRecord record;
    StoreSteps steps;
    pf::StoreDelegate store;
    store.setListener(&steps);
    store.presentStoreViewController({"https://store.example.org/app/123"});
    EXPECT_EQ(steps.steps, "presented ");
    EXPECT_EQ(store.listener(), &steps);
    EXPECT_EQ(record.Lines(), std::vector<std::string>{"https://store.example.org/app/123"});
    // The listener is kept while the page is open and cleared when the opener ends, so its absence
    // marks the dismissal.
    EXPECT_TRUE(OpenerRecord::DrainUntil([&] { return store.listener() == nullptr; }));
    EXPECT_EQ(steps.steps, "presented dismissed ");
    // A second finish finds no listener and adds no step.
    store.productViewControllerDidFinish();
    EXPECT_EQ(steps.steps, "presented dismissed ");
}

TEST(StoreDelegate, APageThatCannotOpenIsAConnectionFailureAndForgetsTheListener)
{
    StoreSteps steps;
    pf::StoreDelegate store;
    store.setListener(&steps);
    // This is no web address, so the failure is reported within the call and the run loop is not
    // needed.
    store.presentStoreViewController({"itms://store/app/123"});
    EXPECT_EQ(steps.steps, "failed ");
    EXPECT_EQ(store.listener(), nullptr);
    store.failedToConnectToStore();
    EXPECT_EQ(steps.steps, "failed ");
}

} // namespace
