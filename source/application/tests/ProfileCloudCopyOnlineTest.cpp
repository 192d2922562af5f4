// The profile's cloud copy through the backend storage: stored after the saves of a
// signed-in player, fetched and merged when the same player signs in on another device.
#include "source/application/tests/SocialSignInFixture.h"

#include "backend/FaultScripts.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "tarnel/modules/util/RegistryAccessor.h"

#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

struct CloudHeard : Crosslane_Legacy::SignalListener {
    void Stored() { ++stored; }
    int stored = 0;
};

class ProfileCloudCopyOnlineTest : public Testing::SocialSignInTest {
protected:
    // Signed in, with the sign-in's rounds of the cloud copy over.
    TQNPlayer& SignedIn()
    {
        Flow().SignIn();
        EXPECT_TRUE(SignedInAndSynchronised());
        return *ProgressLogic::GetInstance().GetPlayer();
    }
};

} // namespace

TEST_F(ProfileCloudCopyOnlineTest, ASecondDeviceSignedInAsThePlayerStartsWithTheFirstOnesProgress)
{
    LoginsAs({"eve", "eve"});
    Start();
    TQNPlayer& first = SignedIn();
    const std::string player = PlayerId();
    EXPECT_TRUE(first.IsConnectedToFacebook()) << "the first store brought the sign-in gold";

    // The first device plays; the store after its save fails once, and the next save's
    // round brings the progress to the backend.
    CloudHeard heard;
    first.onCloudStored.Connect({&heard, &CloudHeard::Stored});
    backend::Fault refused;
    refused.status = 500;
    refused.method = "POST";
    ASSERT_TRUE(backend().addFault("/storage/1.0/state", refused));
    first.AddTokens("test", 700, true);
    first.GetWorldProgress().SetStars(1, 1, 3);
    const int32_t gold = first.GetGold();
    ProgressLogic::GetInstance().SavePlayer();
    ASSERT_TRUE(Run([&] { return !first.IsCloudSyncPending(); }));
    EXPECT_EQ(heard.stored, 0) << "the refused store ends its round";
    ProgressLogic::GetInstance().SavePlayer();
    ASSERT_TRUE(Run([&] { return !first.IsCloudSyncPending(); }));
    EXPECT_EQ(heard.stored, 1);
    // Gold spent after that stays spent: the next round fetches the device's own copy.
    ASSERT_TRUE(first.SpendGold("test", "test", 100));
    ProgressLogic::GetInstance().SavePlayer();
    ASSERT_TRUE(Run([&] { return !first.IsCloudSyncPending(); }));
    EXPECT_EQ(heard.stored, 2);
    EXPECT_EQ(first.GetGold(), gold - 100);

    // A second device: its own documents, no session of its own yet.
    m_app.reset();
    ProgressLogic::GetInstance().ResetPlayer();
    Engine::Testing::TempFolders second;
    Testing::UseApplicationFolders(second);
    {
        ::util::RegistryAccessor accessor;
        ::util::RegistryAccessor::getRegistry().erase("IdentitySession");
    }
    Start();
    EXPECT_NE(PlayerId(), player) << "the device registered a player of its own";
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetStars(1, 1), 0u) << "before signing in";
    TQNPlayer& other = SignedIn();
    EXPECT_EQ(PlayerId(), player);
    EXPECT_EQ(other.GetGold(), gold - 100) << "the sign-in gold is not granted twice";
    EXPECT_EQ(other.GetWorldProgress().GetStars(1, 1), 3u);
    EXPECT_TRUE(Engine::Platform::File::Exists(other.GetSaveFileName())) << "the merged profile is saved";
}

TEST_F(ProfileCloudCopyOnlineTest, ARoundStillRunningAtSignOutLeavesThePlayerSignedOut)
{
    LoginsAs({"fay"});
    Start();
    backend::Fault slow;
    slow.delayMs = 1500;
    slow.method = "GET";
    ASSERT_TRUE(backend().addFault("/storage/1.0/state", slow));
    Flow().SignIn();
    TQNPlayer* player = nullptr;
    ASSERT_TRUE(Run([&] {
        player = ProgressLogic::GetInstance().GetPlayer();
        return Flow().GetState() == SignInFlow::eSignIn_Syncing && player->IsCloudSyncPending();
    })) << "the sign-in's round asks for the cloud copy";
    Flow().Logout(true);
    ASSERT_EQ(Flow().GetState(), SignInFlow::eSignIn_SignedOut);
    // The round's answer, if it still comes, is the profile's alone.
    player->onCloudLoaded.Emit();
    EXPECT_EQ(Flow().GetState(), SignInFlow::eSignIn_SignedOut);
    player->onCloudLoadFailed.Emit(1);
    EXPECT_EQ(Flow().GetState(), SignInFlow::eSignIn_SignedOut);
}
