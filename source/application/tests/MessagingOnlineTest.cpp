// Messages between friends against the local backend: the HUD's mailbox fetch, its
// reports, the accepts and their retries, and the messages tab's rows as drawn.
#include "source/application/tests/SocialSignInFixture.h"

#include "backend/FaultScripts.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/maphud/AcceptInProgress.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/MessagingScreen/MessagingScreen.h"
#include "source/screens/MessagingScreen/MessagingTabView.h"
#include "source/screens/MessagingScreen/Widgets/MessageWidget.h"
#include "source/screens/MessagingScreen/Widgets/MessagingView.h"
#include "source/state/ConnectionManager.h"
#include "zcs/messaging/tests/MessagingBackend.h"

#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// The analytics events of one name sent while it lives.
struct EventCounter : Crosslane_Legacy::SignalListener {
    EventCounter() { ClientSideAnalytics::GetInstance().eventSent.Connect({this, &EventCounter::On}); }
    void On(const std::string& _name, const ClientSideAnalytics::Parameters& _parameters)
    {
        events.push_back({_name, _parameters});
    }
    size_t Count(const std::string& _name) const
    {
        return size_t(std::count_if(events.begin(), events.end(), [&](const auto& _e) { return _e.first == _name; }));
    }
    std::vector<std::pair<std::string, ClientSideAnalytics::Parameters>> events;
};

// What the accept queue holds when the mailbox reports a failed delete, after the HUD took it.
struct FailureWitness : Crosslane_Legacy::SignalListener {
    void On()
    {
        ++failures;
        queued = AcceptQueue.GetCount();
        first = queued > 0 ? AcceptQueue[0] : nullptr;
        current = CurrentAccept;
    }
    int failures = 0;
    uint32_t queued = 0;
    AcceptInProgress* first = nullptr;
    AcceptInProgress* current = nullptr;
};

// A screen that hosts the messages tab, built at the page's own frame.
class TabHost : public GUIScreen {
public:
    TabHost() : GUIScreen("screen_no_tabs.json", 2, 0, 640.0f, 960.0f, 1.0f, 0.0f, 0.0f) {}
};

} // namespace

class MessagingOnlineTest : public Testing::SocialSignInTest {
protected:
    // Bob plays on the device's first player, then Ann signs in on a new one with Bob
    // among her friends; the HUD runs the game session.
    void SignInAnnWithFriendBob()
    {
        LoginsAs({"bob", "ann"});
        Befriend("ann", "bob");
        Start();
        m_bob = PlayerId();
        Flow().SignIn();
        ASSERT_TRUE(Run([&] { return Flow().GetState() == SignInFlow::eSignIn_Syncing || Ended(Flow().GetState()); }));
        Flow().Logout(false);
        ASSERT_TRUE(Run([&] { return PlayerId() != m_bob; }));
        Flow().SignIn();
        ASSERT_TRUE(Run([&] { return Flow().GetState() == SignInFlow::eSignIn_Syncing && Friends().GetFriendByZumelId(m_bob); }));
        m_ann = PlayerId();
        Hud::GetInstance().Enable();
    }
    // A message from Bob in Ann's mailbox; its mailbox id.
    std::string FromBob(const std::string& _body)
    {
        Json::Value message(Json::objectValue);
        message["from"] = m_bob;
        message["content"] = _body;
        return messaging_testing::put(backend(), m_ann, message)["id"].asString();
    }
    // A forced fetch, run to its end.
    bool Fetch()
    {
        Hud& hud = Hud::GetInstance();
        hud.RefreshMessages(true);
        return Run([&] { return !hud.IsFetchInProgress(); });
    }
    TQNPlayer& Ann() { return *ProgressLogic::GetInstance().GetPlayer(); }
    bool HeldForAnn(const std::string& _id)
    {
        for (const Json::Value& entry : messaging_testing::held(backend(), m_ann))
            if (entry["message"]["id"].asString() == _id)
                return true;
        return false;
    }

    std::string m_bob;
    std::string m_ann;
};

TEST_F(MessagingOnlineTest, TheHudFetchesReportsOnceAndAcceptsInOrderRetryingAFailure)
{
    SignInAnnWithFriendBob();
    if (HasFatalFailure())
        return;
    Hud& hud = Hud::GetInstance();
    EventCounter analytics;
    const std::string request = FromBob(R"({"type": 4, "from": "x"})");
    std::vector<std::string> gifts;
    for (int i = 0; i < 3; ++i)
        gifts.push_back(FromBob(R"({"type": 1, "from": "x", "hearts": 1})"));
    FromBob(R"({"type": 5, "from": "x"})");
    FromBob("not a body");
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(hud.GetMessageCount(), 6);
    // Each life and life request is reported once, however often it is fetched.
    EXPECT_EQ(analytics.Count("social_receive"), 4u);
    ASSERT_TRUE(Fetch());
    EXPECT_EQ(hud.GetMessageCount(), 6);
    EXPECT_EQ(analytics.Count("social_receive"), 4u);

    // Three gifts in one record: three lives, one consumption, the messages gone.
    const int32_t lives = Ann().GetLivesInventory().GetLives();
    auto* record = new AcceptInProgress();
    record->m_Amount = 3;
    record->m_Type = 1;
    record->m_MessageIds = gifts;
    AcceptQueue.Add(record);
    ASSERT_TRUE(Run([&] { return AcceptQueue.GetCount() == 0; }));
    EXPECT_EQ(Ann().GetLivesInventory().GetLives(), lives + 3);
    EXPECT_EQ(analytics.Count("social_consume"), 1u);
    EXPECT_EQ(hud.GetMessageCount(), 3);
    for (const std::string& id : gifts) {
        EXPECT_FALSE(hud.GetMessages().contains(id));
        EXPECT_FALSE(HeldForAnn(id));
    }

    // The life request's accept fails once on the backend: it stays first, and the
    // next frames try it again until the backend takes it.
    FailureWitness witness;
    auto* mailbox = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::Hivelet::Mailbox>();
    mailbox->onMessageDeleteFailed.Connect({&witness, &FailureWitness::On});
    backend::Fault failure;
    failure.status = 500;
    failure.method = "DELETE";
    ASSERT_TRUE(backend().addFault("/messaging/1.0/actor/u/message", failure));
    auto* answered = new AcceptInProgress();
    answered->m_Type = 4;
    answered->m_MessageIds = {request};
    AcceptQueue.Add(answered);
    auto* behind = new AcceptInProgress();
    behind->m_Type = 1;
    AcceptQueue.Add(behind);
    ASSERT_TRUE(Run([&] { return AcceptQueue.GetCount() == 0; }));
    EXPECT_EQ(witness.failures, 1);
    EXPECT_EQ(witness.queued, 2u);
    EXPECT_EQ(witness.first, answered);
    EXPECT_EQ(witness.current, nullptr);
    EXPECT_FALSE(HeldForAnn(request));
    EXPECT_EQ(analytics.Count("social_send"), 1u);
    EXPECT_EQ(hud.GetMessageCount(), 2);

    // A life sent reaches Bob's mailbox from Ann, and Bob waits for the next one.
    hud.SendLife(Engine::String(m_bob.c_str()), "");
    ASSERT_TRUE(Run([&] { return messaging_testing::held(backend(), m_bob).size() == 1; }));
    const Json::Value sent = messaging_testing::held(backend(), m_bob)[0]["message"];
    EXPECT_EQ(sent["from"].asString(), m_ann);
    const std::unique_ptr<Message> gift(Message::Parse(sent["content"].asString()));
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->GetType(), Message::eType_Gift);
    EXPECT_EQ(gift->from, m_ann);
    EXPECT_GT(GiftingPreferences::Find(Ann().GetGiftingPreferences().giftTimes, m_bob.c_str()), 0u);
    EXPECT_EQ(analytics.Count("social_send"), 2u);
}
