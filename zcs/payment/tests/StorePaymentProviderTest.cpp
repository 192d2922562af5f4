#include "zcs/payment/StoreAccountHash.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreAccountHash, IsTheSha256OfTheAccountIdInEightGroups)
{
    const std::string hash = zcs::payment::storeAccountHash("abc");
    EXPECT_EQ(hash.size(), 71u);
    EXPECT_EQ(hash, "ba7816bf-8f01cfea-414140de-5dae2223-b00361a3-96177a9c-b410ff61-f20015ad");
    EXPECT_EQ(zcs::payment::storeAccountHash("").substr(0, 8), "e3b0c442");
}

} // namespace
