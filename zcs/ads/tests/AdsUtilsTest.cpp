/*
 * Checks the ads helpers that parse command arguments, filter addresses, tell pads from phones,
 * read numbers and stack view controllers on the screen. Most are plain tables of input and
 * expected result. The controller test is a single sequence in which each step depends on the one
 * before, because the root layer hook and the presented controllers are shared state that lasts
 * between calls. It has to clear that hook at the end.
 */
#include "engine/Scenegraph/Node.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/ViewController.h"
#include "zcs/ads/ViewUtils.h"

#include <gtest/gtest.h>

#include <optional>

namespace zcs::ads {
namespace {

using Kelvane::Engine::Node;
using Kelvane::Engine::SharedPtr;

TEST(AdsUtils, ParsesTheArgumentsOfACommand)
{
    // Splits at the first '=' of each part, so z keeps "2=3". The part "y" has no '=' and is
    // dropped, and "%20" stays as written.
    const std::optional<AdsUtils::Arguments> arguments = AdsUtils::parseArgsFromURL("cmd?x=1&y&z=2=3&x=4&e=%20");
    ASSERT_TRUE(arguments.has_value());
    EXPECT_EQ(*arguments, (AdsUtils::Arguments{{"x", "4"}, {"z", "2=3"}, {"e", "%20"}}))
        << "a later x replaces the first; y has no value; nothing is decoded";
    // No arguments is reported as an empty optional, not as an empty map, with or without the
    // question mark.
    EXPECT_FALSE(AdsUtils::parseArgsFromURL("cmd").has_value());
    EXPECT_FALSE(AdsUtils::parseArgsFromURL("cmd?").has_value());
}

TEST(AdsUtils, MakesAddressesOnlyOfWebPagesAndCachedAdFiles)
{
    if (io::getCachePath().front() != '/')
        io::setCachePath("/tmp/ads-utils-test/");
    const std::string cache = io::getCachePath() + kContentCacheFolder;
    // Web addresses pass unchanged, with the scheme matched in either case, but need a host. A
    // path must lie below the content cache folder: the folder itself, a path climbing out through
    // "..", and a ready-made file address all give nothing.
    const struct {
        std::optional<std::string> text;
        std::optional<std::string> url;
    } cases[] = {
        {"http://a/b", "http://a/b"},
        {"HTTPS://ads.example/v?x=1", "HTTPS://ads.example/v?x=1"},
        {"/etc/passwd", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {cache + "/clip.mp4", "file://" + cache + "/clip.mp4"},
        {cache + "/../escape.mp4", std::nullopt},
        {cache, std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"http:///nohost", std::nullopt},
        {"zoo/relative.html", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& item : cases)
        EXPECT_EQ(AdsUtils::stringToURL(item.text), item.url) << item.text.value_or("(none)");
}

TEST(AdsUtils, APadHasAShortSideOf768PointsOrMore)
{
    EXPECT_TRUE(AdsUtils::idiomIsPad(768, 1024));
    EXPECT_TRUE(AdsUtils::idiomIsPad(1024, 768));
    EXPECT_FALSE(AdsUtils::idiomIsPad(375, 667));
    EXPECT_FALSE(AdsUtils::isSimulator());
}

TEST(AdsUtils, PresentsOverTheTopmostControllerAndDismissesWhatAControllerPresents)
{
    // Declared before the controllers, so it outlives them when the test's locals are destroyed in
    // reverse order.
    const SharedPtr<Node> screen(new Node());
    EXPECT_EQ(AdsUtils::getRootViewController(), nullptr) << "no hook, nowhere to present";
    ViewController first(new Node());
    EXPECT_FALSE(AdsUtils::presentViewController(&first, true));

    AdsUtils::setRootLayerHook([&] { return screen.Get(); });
    ViewController* root = AdsUtils::getRootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getLayer(), screen.Get());
    ASSERT_TRUE(AdsUtils::presentViewController(&first, true));
    EXPECT_FALSE(AdsUtils::presentViewController(&first, true)) << "presented already";
    {
        ViewController second(new Node());
        // Goes over the topmost controller, not the root, so its layer becomes a child of first's
        // layer.
        ASSERT_TRUE(AdsUtils::presentViewController(&second, true));
        EXPECT_EQ(AdsUtils::getCurrentViewController(), &second);
        EXPECT_EQ(second.getLayer()->GetParent(), first.getLayer());
        EXPECT_EQ(AdsUtils::getPresentedViewController(&first), &second);
    } // a controller going away takes itself off the screen
    EXPECT_EQ(AdsUtils::getCurrentViewController(), &first);
    EXPECT_EQ(first.getLayer()->GetParent(), screen.Get());

    // Another screen comes on top: the ad stays over the one it was presented on until dismissed.
    const SharedPtr<Node> popup(new Node());
    // The hook captures this variable by reference. Assigning to it changes the top screen without
    // installing a new hook, which would dismiss the ad.
    Node* top = popup.Get();
    AdsUtils::setRootLayerHook([&] { return top; });
    EXPECT_FALSE(first.isPresented()) << "a new hook dismisses what the old root presented";
    EXPECT_EQ(screen->GetChildCount(), 0u);
    top = screen.Get();
    ASSERT_TRUE(AdsUtils::presentViewController(&first, true));
    top = popup.Get();
    EXPECT_EQ(AdsUtils::getRootViewController()->getLayer(), screen.Get());
    // Takes the controller that presents, not the one presented: passing the root removes first.
    AdsUtils::dismissViewController(AdsUtils::getRootViewController(), false);
    EXPECT_FALSE(first.isPresented());
    EXPECT_EQ(screen->GetChildCount(), 0u);
    EXPECT_EQ(AdsUtils::getRootViewController()->getLayer(), popup.Get()) << "the next one goes over the new top";
    // The hook refers to locals of this test and must not outlive them.
    AdsUtils::setRootLayerHook(nullptr);
    EXPECT_EQ(AdsUtils::getRootViewController(), nullptr);
}

TEST(ViewUtils, ParsesWholeNumbersThatFitIn32Bits)
{
    // Failure and a real zero look the same to the caller. Values out of range give 0 rather than
    // the nearest limit, so 2147483648, one above INT32_MAX, is 0. A leading space is accepted, a
    // trailing one is not.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"12", 12},         {"-5", -5}, {"12a", 0},          {"99999999999", 0}, {"", 0},
                 {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"2147483648", 0}, {" 7", 7}, {"7 ", 0}};
    for (const auto& item : cases)
        EXPECT_EQ(parseInt(item.text), item.value) << '"' << item.text << '"';
    EXPECT_TRUE(startsWith("zumel://x", kCommandScheme));
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_FALSE(startsWith("ab", "abc"));
}

} // namespace
} // namespace zcs::ads
