/*
 * Builds addresses on a graph base taken from an environment variable, which the test sets first
 * and removes at the end, so the result does not depend on the real service.
 */
#include "source/state/SocialPictureUrl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using Kelvane::Fizzgrove::GetSocialPictureUrl;

TEST(SocialPictureUrl, BuildsTheLargePictureAddressWithTheIdEscaped)
{
    setenv("KELVANE_SOCIAL_GRAPH_URL", "https://graph.test/", 1);
    struct Case {
        const char* id;
        bool secure;
        const char* expected;
    };
    const Case cases[] = {
        {"123", true, "https://graph.test/123/picture?type=large"},
        {"123", false, "http://graph.test/123/picture?type=large"},
        {"a b/c", true, "https://graph.test/a%20b%2Fc/picture?type=large"},
        {"x?y#z", true, "https://graph.test/x%3Fy%23z/picture?type=large"},
        {"", true, "kept"},
    };
    for (const Case& c : cases) {
        // Already filled, so the empty id can show that the text is left alone.
        std::string out = "kept";
        GetSocialPictureUrl(c.id, c.secure, out);
        EXPECT_EQ(out, c.expected) << c.id;
    }
    unsetenv("KELVANE_SOCIAL_GRAPH_URL");
}
