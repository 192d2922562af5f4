/*
 * Checks that the advert-free provider accepts only kind 1 and stays loaded after a request, a
 * show and a cancel.
 */
#include "engine/Adverts/NoAdProvider.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine::Adverts {
namespace {

TEST(NoAdProvider, IsAlwaysLoadedAndDoesNothing)
{
    NoAdProvider provider;
    EXPECT_TRUE(provider.SupportsAdType(1));
    EXPECT_FALSE(provider.SupportsAdType(0));
    EXPECT_FALSE(provider.SupportsAdType(2));
    provider.RequestAd(1);
    provider.Show();
    provider.CancelAd();
    EXPECT_EQ(provider.GetState(), Provider::kLoaded);
    // NoAdProvider has no KELVANE_CLASS line, so GetClass comes from its parent.
    EXPECT_EQ(provider.GetClass(), ThirdPartyExtensionProvider::StaticClass());
    EXPECT_TRUE(provider.GetClass()->IsA(Provider::StaticClass()));
}

} // namespace
} // namespace Kelvane::Engine::Adverts
