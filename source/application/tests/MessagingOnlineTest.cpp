// Messages between friends against the local backend: the HUD's mailbox fetch, its
// reports, the accepts and their retries, and the messages tab's rows as drawn.
#include "source/application/tests/SocialSignInFixture.h"

#include "backend/FaultScripts.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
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

// A screen that hosts the messages tab, drawn at a tenth of the layout's size.
class TabHost : public GUIScreen {
public:
    TabHost() : GUIScreen("screen_no_tabs.json", 2, 0, 64.0f, 96.0f, 0.1f, 0.0f, 0.0f) {}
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

TEST_F(MessagingOnlineTest, TheMessagesTabListsFriendsLivesWithinTheCapAndDrawsThem)
{
    SignInAnnWithFriendBob();
    if (HasFatalFailure())
        return;
    const std::string gift = R"({"type": 1, "from": "x", "hearts": 1})";
    FromBob(R"({"type": 4, "from": "x"})");
    for (int i = 0; i < 3; ++i)
        FromBob(gift);
    const std::string gate = FromBob(R"({"type": 2, "from": "x", "gateId": "g1"})");
    Json::Value stranger(Json::objectValue);
    stranger["from"] = m_ann; // nobody's friend here
    stranger["content"] = gift;
    const std::string strangers = messaging_testing::put(backend(), m_ann, stranger)["id"].asString();
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(Hud::GetInstance().GetMessageCount(), 6);
    Ann().GetLivesInventory().GetLivesCurrency().Set(3);

    Engine::SharedPtr<TabHost> host(new TabHost());
    // Settled in: the tab's page follows the host's transition.
    host->SetTransitionPosition(0.0f);
    host->StartTransitionIn(false, false, false);
    MessagingTabView tab(host.Get());
    tab.Load();
    tab.Show();
    auto* page = dynamic_cast<MessagingScreen*>(tab.GetCurrentPage());
    ASSERT_NE(page, nullptr) << "online and signed in: the messages";
    ASSERT_NE(page->GetView(), nullptr);
    const std::vector<MessageWidget*> rows = page->GetView()->GetRows();
    ASSERT_EQ(rows.size(), 4u) << "no row for the gate message or the stranger's gift";
    // The request first; then, at 3 lives, two gifts fit under the cap and the third waits.
    std::vector<int32_t> kinds;
    for (const MessageWidget* row : rows)
        kinds.push_back(row->GetKind());
    EXPECT_EQ(kinds, (std::vector<int32_t>{3, 1, 1, 2}));
    const std::string bobName = Friends().GetFriendByZumelId(m_bob)->name;
    EXPECT_EQ(std::string(rows[0]->GetText().CStr()), MessagingView::ShortName(bobName) + "\nneeds a Life!");
    EXPECT_EQ(rows[0]->GetMessage()->from, m_bob);

    // Drawn at a tenth of its size onto the 64 x 48 view: each row's kind icon in its
    // colour. At 4 lives one gift fits under the cap.
    Ann().GetLivesInventory().GetLivesCurrency().Set(4);
    page->Refresh();
    host->Update();
    host->InvalidateSubtreeTransforms();
    host->UpdateTree();
    Engine::Platform::SetClearColour(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
    Engine::Platform::BeginFrame();
    Engine::Platform::Clear(true, false);
    host->Render();
    Engine::DrawCallQueue::GetCurrent()->Flush();
    Engine::DrawCall::ResetScratch();
    // The kind icons sit at layout x 490, the rows 98 apart from y 205.
    const auto icon = [](int _row) { return Engine::Testing::ReadPixel(51, int(20.5f + 9.8f * float(_row))); };
    const Engine::Colour request = icon(0);
    const Engine::Colour accepted = icon(1);
    const Engine::Colour waiting = icon(2);
    EXPECT_TRUE(request.r > 200 && request.g > 100 && request.b < 80) << "the orange life request icon";
    EXPECT_TRUE(accepted.g > 150 && accepted.r < 100) << "the green gift icon";
    EXPECT_TRUE(waiting.r > 180 && waiting.g < 80) << "the red icon of a gift over the cap";

    // The gate message and the stranger's gift go from the mailbox, once each.
    EXPECT_EQ(AcceptQueue.GetCount(), 2u);
    page->Refresh();
    EXPECT_EQ(AcceptQueue.GetCount(), 2u);
    ASSERT_TRUE(Run([&] { return AcceptQueue.GetCount() == 0; }));
    EXPECT_FALSE(HeldForAnn(gate));
    EXPECT_FALSE(HeldForAnn(strangers));

    // Accepting the ticked rows takes the gift under the cap and answers the request
    // with a life for Bob; both messages leave the mailbox.
    const int32_t lives = Ann().GetLivesInventory().GetLives();
    for (MessageWidget* row : page->GetView()->GetRows())
        row->SetTicked(true);
    page->AcceptSelected();
    ASSERT_TRUE(Run([&] { return AcceptQueue.GetCount() == 0; }));
    EXPECT_EQ(Ann().GetLivesInventory().GetLives(), lives + 1);
    EXPECT_EQ(Hud::GetInstance().GetMessageCount(), 2) << "the two gifts over the cap wait";
    ASSERT_TRUE(Run([&] { return messaging_testing::held(backend(), m_bob).size() == 1; }));

    // At most 50 rows.
    for (int i = 0; i < 57; ++i)
        FromBob(gift);
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(Hud::GetInstance().GetMessageCount(), 59);
    page->Refresh();
    EXPECT_EQ(page->GetView()->GetRowCount(), 50);
    EXPECT_EQ(page->GetView()->GetShownCount(), 50);

    // With unlimited lives no gift is taken.
    Ann().GetLivesInventory().AddUnlimitedLivesTime("test", 3600);
    page->Refresh();
    for (const MessageWidget* row : page->GetView()->GetRows())
        EXPECT_NE(row->GetKind(), MessageWidget::eKind_LifeReceived);


    // Signed out, the tab invites to sign in when it next opens.
    tab.Hide();
    Flow().Logout(false);
    tab.Show();
    EXPECT_EQ(tab.GetCurrentPage(), tab.GetPage(MessagingTabView::ePage_ConnectionNeeded));
    tab.Unload();
}
