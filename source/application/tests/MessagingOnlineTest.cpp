// Messages between friends against the local backend: the HUD's mailbox fetch, its
// reports, the accepts and their retries, and the messages tab's rows as drawn.
#include "backend/FaultScripts.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "platform/services/RunLoop.h"
#include "platform/social/SocialDialogs.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/tests/FriendMessagesFixture.h"
#include "source/game/hud/FriendWidget.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/maphud/AcceptInProgress.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/MessagingScreen/GotGateHelpScreen.h"
#include "source/screens/MessagingScreen/MessagingFriendsList.h"
#include "source/screens/MessagingScreen/MessagingScreen.h"
#include "source/screens/MessagingScreen/MessagingTabView.h"
#include "source/screens/MessagingScreen/Widgets/MessageWidget.h"
#include "source/screens/MessagingScreen/Widgets/MessagingView.h"
#include "source/screens/PurchaseScreen/PurchaseLivesScreen.h"
#include "source/state/ConnectionManager.h"
#include "zcs/messaging/tests/MessagingBackend.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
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

// A widget of one of the layout's dialogs; null when either is missing.
template <typename T = Widget>
T* FindIn(Scene* _layout, const char* _dialog, const char* _name)
{
    auto* dialog = dynamic_cast<Dialog*>(_layout->FindWidget(_dialog));
    return dialog != nullptr ? dynamic_cast<T*>(dialog->FindWidget(_name)) : nullptr;
}

// Draws the screen alone onto the headless view, its layout scaled to fit the view's
// height from the top left corner: layout point (x, y) lands on pixel (x, y) * kDrawScale.
// A larger _scale draws a part of the layout from _origin, for marks too small to see whole.
constexpr float kDrawScale = float(Engine::Testing::kViewHeight) / 1040.0f;
void Draw(GUIScreen& _screen, float _scale = kDrawScale, Engine::Vec2 _origin = Engine::Vec2(0.0f, 0.0f))
{
    const Engine::Vec2 at(-_origin.x * _scale, -_origin.y * _scale);
    _screen.SetFrame(640.0f * _scale, 1040.0f * _scale, _scale, at.x, at.y);
    _screen.Update();
    _screen.SetPosition(at);
    _screen.InvalidateSubtreeTransforms();
    _screen.UpdateTree();
    Engine::Platform::SetClearColour(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
    Engine::Platform::BeginFrame();
    Engine::Platform::Clear(true, false);
    _screen.Render();
    Engine::DrawCallQueue::GetCurrent()->Flush();
    Engine::DrawCall::ResetScratch();
}

// The icon family's colours: the tick's and the marks' green, the gift's ribbon, the asking
// mark's blue; and the faces of a button that can be pressed and of one that cannot.
bool IsTickGreen(const Engine::Colour& _c) { return _c.g > 140 && _c.g > _c.r + 50 && _c.g > _c.b + 50; }
bool IsRibbonYellow(const Engine::Colour& _c) { return _c.r > 230 && _c.g > 180 && _c.b < 100; }
bool IsMarkBlue(const Engine::Colour& _c) { return _c.b > 170 && _c.b > _c.r + 80; }
bool IsLiveFace(const Engine::Colour& _c) { return _c.r > 220 && _c.g > 170 && _c.b < 110; }
bool IsDeadFace(const Engine::Colour& _c)
{
    return _c.r > 120 && _c.r < 180 && std::abs(_c.r - _c.g) < 25 && std::abs(_c.g - _c.b) < 25;
}

// The columns of the drawn rows _top to _bottom where _colour shows.
template <typename F>
std::vector<int> ColumnsOf(F _colour, int _top, int _bottom)
{
    std::vector<int> columns;
    for (int x = 0; x < Engine::Testing::kViewWidth; ++x) {
        for (int y = _top; y <= _bottom; ++y) {
            if (_colour(Engine::Testing::ReadPixel(x, y))) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// Whether _colour shows around _mark with the screen drawn at its full size, the view's
// 64 x 48 pixels around the mark's place: the icons are too small to tell apart at the
// scale the whole screen fits in.
template <typename F>
bool ShowsAround(GUIScreen& _screen, Engine::Node& _mark, F _colour)
{
    Draw(_screen, 1.0f);
    const Engine::Mtx44& at = _mark.GetWorldTransform();
    const Engine::Vec2 half(float(Engine::Testing::kViewWidth / 2), float(Engine::Testing::kViewHeight / 2));
    Draw(_screen, 1.0f, Engine::Vec2(at[3] - half.x, at[7] - half.y));
    return !ColumnsOf(_colour, 0, Engine::Testing::kViewHeight - 1).empty();
}

// The layout's y as drawn.
int DrawnY(float _layoutY)
{
    return int(_layoutY * kDrawScale);
}

// A screen that hosts the messages tab, drawn at a tenth of the layout's size.
class TabHost : public GUIScreen {
public:
    TabHost() : GUIScreen("screen_no_tabs.json", 2, 0, 64.0f, 96.0f, 0.1f, 0.0f, 0.0f) {}
};

} // namespace

class MessagingOnlineTest : public Testing::FriendMessagesTest {
protected:
    TQNPlayer& Ann() { return *ProgressLogic::GetInstance().GetPlayer(); }
    bool HeldForAnn(const std::string& _id)
    {
        for (const Json::Value& entry : messaging_testing::held(backend(), m_ann))
            if (entry["message"]["id"].asString() == _id)
                return true;
        return false;
    }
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
    EXPECT_EQ(hud.GetShownMessageCount(), 4) << "the badge counts no unknown type or bad body";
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
    // A cloud copy from before the gifts, with two lives more from another device: the gifts
    // are not in its count and join it.
    Json::Value cloud;
    cloud["lives"]["value"] = lives + 2;
    Ann().MergeCloudCopy(cloud);
    EXPECT_EQ(Ann().GetLivesInventory().GetLives(), lives + 5);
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
    EXPECT_EQ(static_cast<GiftMessage*>(gift.get())->hearts, 1u);
    EXPECT_EQ(gift->from, "") << "the mailbox's envelope names the sender";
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
    EXPECT_EQ(Hud::GetInstance().GetShownMessageCount(), 4) << "the badge counts the rows the page shows";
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

    // Drawn: each row's kind icon. At 4 lives one gift fits under the cap, a heart with a
    // green plus; the next waits as the ticked gift, and the request asks with a blue mark.
    Ann().GetLivesInventory().GetLivesCurrency().Set(4);
    page->Refresh();
    const std::vector<MessageWidget*> drawn = page->GetView()->GetRows();
    ASSERT_GE(drawn.size(), 3u);
    std::vector<Widget*> icons;
    for (size_t i = 0; i < 3; ++i) {
        icons.push_back(drawn[i]->FindWidget("icon_gift", true));
        ASSERT_NE(icons.back(), nullptr);
    }
    EXPECT_TRUE(ShowsAround(*host, *icons[0], IsMarkBlue)) << "the life request's asking mark";
    EXPECT_FALSE(ShowsAround(*host, *icons[0], IsTickGreen));
    EXPECT_TRUE(ShowsAround(*host, *icons[1], IsTickGreen)) << "the plus of the gift taken";
    EXPECT_FALSE(ShowsAround(*host, *icons[1], IsRibbonYellow));
    EXPECT_TRUE(ShowsAround(*host, *icons[2], IsRibbonYellow)) << "the gift over the cap";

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
    page->OnAcceptPressed();
    ASSERT_TRUE(Run([&] {
        return AcceptQueue.GetCount() == 0 && messaging_testing::held(backend(), m_bob).size() == 1
               && Hud::GetInstance().GetMessageCount() == 2;
    })) << "the two gifts over the cap wait";
    EXPECT_EQ(Ann().GetLivesInventory().GetLives(), lives + 1);

    // At most 50 rows.
    for (int i = 0; i < 57; ++i)
        FromBob(gift);
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(Hud::GetInstance().GetMessageCount(), 59);
    page->Refresh();
    EXPECT_EQ(page->GetView()->GetRowCount(), 50);
    EXPECT_EQ(page->GetView()->GetShownCount(), 50);
    EXPECT_EQ(Hud::GetInstance().GetShownMessageCount(), 50);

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

TEST(MailboxFactory, MakesTheTypedMessageOrLeavesThePointer)
{
    Message* message = nullptr;
    ASSERT_TRUE(MessagingScreen::CreateMessage(R"({"type": 1, "hearts": 1, "fbRequestId": "r1_s2"})", &message));
    const std::unique_ptr<Message> gift(message);
    ASSERT_EQ(gift->GetType(), Message::eType_Gift);
    EXPECT_EQ(static_cast<GiftMessage*>(gift.get())->GetHearts(), 1);
    EXPECT_EQ(gift->fbRequestId, "r1_s2");
    Message* untouched = gift.get();
    for (const char* body : {R"({"type": 5})", "null", "[1]", R"({"type": 1, "hearts": "1"})"}) {
        EXPECT_FALSE(MessagingScreen::CreateMessage(body, &untouched)) << body;
        EXPECT_EQ(untouched, gift.get()) << body;
    }
}

TEST(MessagingFriendsListRows, ShortListsWholeAndLongOnesOnePerBucket)
{
    for (const size_t count : {size_t(0), size_t(1), size_t(19)}) {
        const std::vector<size_t> picked = MessagingFriendsList::PickRows(count);
        ASSERT_EQ(picked.size(), count);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(picked[i], i);
    }
    // 20 friends: each bucket is one friend, so all of them in order.
    const std::vector<size_t> twenty = MessagingFriendsList::PickRows(20);
    ASSERT_EQ(twenty.size(), 20u);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(twenty[i], i);
    // 45 friends: buckets of 2, the last one taking the 5 left over too.
    for (int run = 0; run < 50; ++run) {
        const std::vector<size_t> picked = MessagingFriendsList::PickRows(45);
        ASSERT_EQ(picked.size(), 20u);
        for (size_t i = 0; i < 19; ++i)
            EXPECT_TRUE(picked[i] == 2 * i || picked[i] == 2 * i + 1) << i << ": " << picked[i];
        EXPECT_GE(picked[19], 38u);
        EXPECT_LE(picked[19], 44u);
    }
}

TEST_F(MessagingOnlineTest, TheFriendsListWaitsOutCoolDownsAndSendsTheModesMessage)
{
    SignInAnnWithFriendBob();
    if (HasFatalFailure())
        return;
    Hud& hud = Hud::GetInstance();
    EventCounter analytics;
    Kelvane::Social::ClearSentDialogs();
    const std::string bobSocialId = Friends().GetFriendByZumelId(m_bob)->id;
    GiftingPreferences& gifting = Ann().GetGiftingPreferences();
    const Engine::String bob(m_bob.c_str());
    const uint32_t now = uint32_t(std::time(nullptr));

    // The lives shop's ask-friends button opens the list in its ask-for-lives mode.
    PurchaseLivesScreen* shop = nullptr;
    ASSERT_TRUE(Run([&] { return shop != nullptr || (shop = hud.ShowPopup<PurchaseLivesScreen>(1)) != nullptr; }));
    ASSERT_TRUE(Run([&] { return shop->IsLayoutBound() && hud.CanShowScreen(); }));
    ASSERT_NE(shop->GetAskFriendsButton(), nullptr);
    shop->GetAskFriendsButton()->m_clickSignal.Emit(shop->GetAskFriendsButton()->GetName());
    auto* list = hud.GetCachedScreen<MessagingFriendsList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetMode(), MessagingFriendsList::eMode_AskForLives);
    ASSERT_TRUE(Run([&] { return list->IsLayoutBound(); }));
    // Opened with every friend ticked and the send button live.
    ASSERT_EQ(list->GetTotal(), 1);
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_TRUE(list->GetRows()[0]->IsSelected());
    EXPECT_EQ(list->GetRows()[0]->GetAccountId(), m_bob);
    auto* send = FindIn<Button>(list->GetLayout(), "Header", "button_send");
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(send->IsTouchEnabled());
    ASSERT_TRUE(Run([&] { return hud.CanShowScreen(); }));
    {
        // Drawn: Bob's row with its tick, the send button lit; unticked, neither.
        Engine::SharedPtr<MessagingFriendsList> drawn(new MessagingFriendsList());
        drawn->SetMode(MessagingFriendsList::eMode_AskForLives);
        drawn->SetTransitionPosition(0.0f);
        drawn->StartTransitionIn(false, false, false);
        drawn->Update();
        ASSERT_EQ(drawn->GetTotal(), 1);
        Widget* tick = drawn->GetRows()[0]->FindWidget("icon_tick", true);
        ASSERT_NE(tick, nullptr);
        EXPECT_TRUE(ShowsAround(*drawn, *tick, IsTickGreen)) << "the row's tick";
        // The send button spans layout y 228 to 292.
        Draw(*drawn);
        EXPECT_FALSE(ColumnsOf(IsLiveFace, DrawnY(240), DrawnY(280)).empty()) << "the lit send button";
        drawn->OnSelectAllPressed();
        EXPECT_FALSE(ShowsAround(*drawn, *tick, IsTickGreen));
        Draw(*drawn);
        EXPECT_TRUE(ColumnsOf(IsLiveFace, DrawnY(240), DrawnY(280)).empty());
        EXPECT_FALSE(ColumnsOf(IsDeadFace, DrawnY(240), DrawnY(280)).empty()) << "the dead send button";
    }
    // Select-all unticks the lot, and the send button goes dead.
    list->OnSelectAllPressed();
    EXPECT_EQ(list->GetSelectedCount(), 0);
    EXPECT_FALSE(list->GetRows()[0]->IsSelected());
    EXPECT_FALSE(send->IsTouchEnabled());

    // Asked for lives an hour ago with a day to wait: not listed for that again, but
    // still for lives to send and for help.
    gifting.lifeRequestTimes[bob] = now + 3600;
    list->SetMode(MessagingFriendsList::eMode_AskForLives);
    EXPECT_EQ(list->GetTotal(), 0);
    EXPECT_EQ(list->GetSelectedCount(), 0);
    EXPECT_FALSE(send->IsTouchEnabled());
    for (const int32_t mode : {MessagingFriendsList::eMode_SendLives, MessagingFriendsList::eMode_AskForHelp}) {
        list->SetMode(mode);
        EXPECT_EQ(list->GetTotal(), 1) << "mode " << mode;
    }
    // Once the wait has passed the friend is back, and the spent entry goes.
    gifting.lifeRequestTimes[bob] = now - 1;
    list->SetMode(MessagingFriendsList::eMode_AskForLives);
    ASSERT_EQ(list->GetTotal(), 1);
    EXPECT_FALSE(gifting.lifeRequestTimes.contains(bob));

    // A cancelled dialog keeps the list open with the send button live again.
    list->OnRequestDialogResult(true, "");
    EXPECT_TRUE(list->IsLayoutBound());
    EXPECT_TRUE(send->IsTouchEnabled());

    // Sent: the dialog asks Bob, Bob's mailbox holds the request named for him, and
    // the list closes. Coming back from the dialog shows no news.
    TutorialLogic& mapPopups = ProgressLogic::GetInstance().GetTutorialLogic();
    mapPopups.SetSkipNewsCheck(false);
    list->OnSendPressed();
    EXPECT_TRUE(mapPopups.IsSkipNewsCheckSet());
    mapPopups.SetSkipNewsCheck(false);
    ASSERT_TRUE(Run([&] { return messaging_testing::held(backend(), m_bob).size() == 1; }));
    ASSERT_FALSE(Kelvane::Social::GetSentDialogs().empty());
    const Json::Value& dialog = Kelvane::Social::GetSentDialogs().back();
    EXPECT_EQ(dialog["title"].asString(), "Ask for Lives");
    EXPECT_EQ(dialog["to"][0].asString(), bobSocialId);
    const Json::Value held = messaging_testing::held(backend(), m_bob)[0]["message"];
    EXPECT_EQ(held["from"].asString(), m_ann);
    const std::unique_ptr<Message> request(Message::Parse(held["content"].asString()));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetType(), Message::eType_LifeRequest);
    const std::string suffix = "_" + bobSocialId;
    ASSERT_GT(request->fbRequestId.size(), suffix.size());
    EXPECT_EQ(request->fbRequestId.substr(request->fbRequestId.size() - suffix.size()), suffix);
    EXPECT_GT(GiftingPreferences::Find(gifting.lifeRequestTimes, bob), now);
    EXPECT_EQ(analytics.Count("social_request"), 1u);
    ASSERT_TRUE(Run([&] { return !list->IsLayoutBound(); }));
}

TEST_F(MessagingOnlineTest, TheMessagingScreenTakesGiftsWithinTheCapAndAnswersRequestsThroughTheDialog)
{
    SignInAnnWithFriendBob();
    if (HasFatalFailure())
        return;
    Hud& hud = Hud::GetInstance();
    Kelvane::Social::ClearSentDialogs();
    const auto shown = [&](Widget* _widget) { return _widget != nullptr && _widget->IsVisible(); };
    MessagingScreen* screen = nullptr;
    const auto open = [&] {
        screen = nullptr;
        return Run([&] { return screen != nullptr || (screen = hud.ShowPopup<MessagingScreen>(1)) != nullptr; })
               && Run([&] {
                      // Pressed once it has slid in, as a touch would reach it.
                      return screen->IsLayoutBound() && hud.GetCurrentScreen() == screen && hud.CanShowScreen();
                  });
    };

    // No messages: the empty pane, no header controls.
    ASSERT_TRUE(Fetch());
    ASSERT_TRUE(open());
    Scene* layout = screen->GetLayout();
    EXPECT_EQ(screen->GetTotal(), 0);
    EXPECT_TRUE(shown(layout->FindWidget("NoMessagesPane")));
    for (const char* control : {"button_accept", "text_accept", "select_all_check_box", "selectAllLabel"})
        EXPECT_FALSE(shown(FindIn(layout, "Header", control))) << control;

    // A life request and two gifts at 4 lives: all ticked; select-all unticks them all
    // and the accept button goes dead, then ticks them all again.
    Ann().GetLivesInventory().GetLivesCurrency().Set(4);
    const std::string request = FromBob(R"({"type": 4})");
    const std::string first = FromBob(R"({"type": 1, "hearts": 1})");
    const std::string second = FromBob(R"({"type": 1, "hearts": 1})");
    ASSERT_TRUE(Fetch());
    ASSERT_TRUE(Run([&] { return screen->GetTotal() == 3; }));
    EXPECT_FALSE(shown(layout->FindWidget("NoMessagesPane")));
    auto* accept = FindIn<Button>(layout, "Header", "button_accept");
    ASSERT_NE(accept, nullptr);
    EXPECT_EQ(screen->GetSelectedCount(), 3);
    EXPECT_TRUE(accept->IsTouchEnabled());
    // Drawn, settled in: the three rows' ticks, the gift under the cap (a heart with a plus)
    // and the gift over it.
    ASSERT_TRUE(Run([&] { return hud.CanShowScreen(); }));
    // How many rows show their tick, and whether a row's kind icon shows _colour but not _not.
    const auto rowTicks = [&] {
        int shown = 0;
        for (MessageWidget* row : screen->GetView()->GetRows()) {
            Widget* tick = row->FindWidget("icon_tick", true);
            shown += tick != nullptr && ShowsAround(*screen, *tick, IsTickGreen) ? 1 : 0;
        }
        return shown;
    };
    const auto anIcon = [&](bool (*_colour)(const Engine::Colour&), bool (*_not)(const Engine::Colour&)) {
        for (MessageWidget* row : screen->GetView()->GetRows()) {
            Widget* icon = row->FindWidget("icon_gift", true);
            if (icon != nullptr && ShowsAround(*screen, *icon, _colour) && !ShowsAround(*screen, *icon, _not))
                return true;
        }
        return false;
    };
    EXPECT_EQ(rowTicks(), 3);
    EXPECT_TRUE(anIcon(IsTickGreen, IsRibbonYellow)) << "the gift under the cap: a heart with a plus";
    EXPECT_TRUE(anIcon(IsRibbonYellow, IsMarkBlue)) << "the gift over the cap";
    screen->OnSelectAllPressed();
    EXPECT_EQ(rowTicks(), 0) << "select-all unticks every row";
    screen->OnSelectAllPressed();
    ASSERT_EQ(screen->GetSelectedCount(), 3);
    screen->OnSelectAllPressed();
    EXPECT_EQ(screen->GetSelectedCount(), 0);
    EXPECT_FALSE(accept->IsTouchEnabled());
    for (const MessageWidget* row : screen->GetView()->GetRows())
        EXPECT_FALSE(row->IsTicked());
    screen->OnSelectAllPressed();
    EXPECT_EQ(screen->GetSelectedCount(), 3);
    EXPECT_TRUE(accept->IsTouchEnabled());

    // Accepting: the first gift fits under the cap (4 + 0), the second stays in the
    // mailbox, and the request opens "Send Gifts" for Bob. A cancel keeps the screen
    // with the request waiting and the accept button live again.
    const int32_t lives = Ann().GetLivesInventory().GetLives();
    screen->OnAcceptPressed();
    EXPECT_FALSE(accept->IsTouchEnabled());
    EXPECT_EQ(screen->GetPendingCount(), 1u);
    ASSERT_EQ(Kelvane::Social::GetSentDialogs().size(), 1u);
    EXPECT_EQ(Kelvane::Social::GetSentDialogs()[0]["title"].asString(), "Send Gifts");
    screen->OnRequestDialogResult(true, "");
    EXPECT_TRUE(screen->IsLayoutBound());
    EXPECT_TRUE(accept->IsTouchEnabled());
    EXPECT_EQ(screen->GetPendingCount(), 1u);
    // The dialog's own answer names Bob: one life goes back, the request leaves the
    // mailbox, and the screen closes.
    ASSERT_TRUE(Run([&] {
        return messaging_testing::held(backend(), m_bob).size() == 1 && AcceptQueue.GetCount() == 0
               && !HeldForAnn(request) && !screen->IsLayoutBound();
    }));
    EXPECT_EQ(Ann().GetLivesInventory().GetLives(), lives + 1);
    EXPECT_FALSE(HeldForAnn(first));
    EXPECT_TRUE(HeldForAnn(second));
    const std::unique_ptr<Message> life(
        Message::Parse(messaging_testing::held(backend(), m_bob)[0]["message"]["content"].asString()));
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->GetType(), Message::eType_Gift);

    // At 5 lives no gift is taken; at 3 the waiting gift and one claiming 3 hearts
    // bring one life each. Gifts alone close the screen at once, with no dialog.
    struct Case {
        int32_t lives;
        const char* body;
        int32_t expected;
    };
    for (const Case& entry : {Case{5, nullptr, 5}, Case{3, R"({"type": 1, "hearts": 3})", 5}}) {
        if (entry.body != nullptr)
            FromBob(entry.body);
        ASSERT_TRUE(Fetch());
        Ann().GetLivesInventory().GetLivesCurrency().Set(entry.lives);
        ASSERT_TRUE(open());
        screen->Refresh();
        const size_t dialogs = Kelvane::Social::GetSentDialogs().size();
        screen->OnAcceptPressed();
        ASSERT_TRUE(Run([&] { return AcceptQueue.GetCount() == 0 && !screen->IsLayoutBound(); })) << entry.lives;
        EXPECT_EQ(Ann().GetLivesInventory().GetLives(), entry.expected) << entry.lives;
        EXPECT_EQ(Kelvane::Social::GetSentDialogs().size(), dialogs);
    }
    EXPECT_FALSE(HeldForAnn(second));
}

// A player on the messages page sees a friend's messages without going back to the map: the
// page fetches as it opens and, while it stays open, once a minute of the game's time.
TEST_F(MessagingOnlineTest, TheMessagesPageFetchesAsItOpensAndEachMinuteItStaysOpen)
{
    SignInAnnWithFriendBob();
    if (HasFatalFailure())
        return;
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(Fetch()) << "the map's fetch, before Bob writes";
    FromBob(R"({"type": 1, "hearts": 1})");
    MessagingScreen* screen = nullptr;
    ASSERT_TRUE(Run([&] { return screen != nullptr || (screen = hud.ShowPopup<MessagingScreen>(1)) != nullptr; }));
    ASSERT_TRUE(Run([&] { return screen->IsLayoutBound() && screen->GetTotal() == 1; }))
        << "the gift sent before the page opened";

    FromBob(R"({"type": 4})");
    ASSERT_TRUE(Run([&] { return !hud.IsFetchInProgress(); }));
    // A minute of the game's time on the page, in the frame clock's longest steps.
    static uint64_t s_now = 0;
    Engine::SetTickSource([] { return s_now; });
    Engine::Tick();
    for (int frame = 0; frame < 700 && screen->GetTotal() < 2; ++frame) {
        s_now += 100;
        Engine::Tick();
        m_app->Update(100.0f);
        Platform::RunLoop::Main().Drain();
        if (hud.IsFetchInProgress())
            ASSERT_TRUE(Run([&] { return !hud.IsFetchInProgress(); }));
    }
    Engine::SetTickSource(nullptr);
    Engine::ResetFrameClock();
    EXPECT_EQ(screen->GetTotal(), 2) << "the request sent while the page was open";
}

// Inside the tab menu the messages page's own X, drawn over the menu's, closes the menu.
TEST_F(MessagingOnlineTest, TheMessagesPagesXClosesTheTabMenuItIsShownIn)
{
    SignInAnnWithFriendBob();
    if (HasFatalFailure())
        return;
    Hud& hud = Hud::GetInstance();
    hud.ShowTabMenu("Messages_button");
    HudTabLayout* menu = nullptr;
    ASSERT_TRUE(Run([&] {
        menu = dynamic_cast<HudTabLayout*>(hud.GetTopScreen());
        return menu != nullptr && menu->IsLayoutBound() && hud.CanShowScreen();
    }));
    auto* tab = dynamic_cast<MessagingTabView*>(menu->GetCurrentView());
    ASSERT_NE(tab, nullptr);
    auto* page = dynamic_cast<MessagingScreen*>(tab->GetCurrentPage());
    ASSERT_NE(page, nullptr) << "signed in: the messages";
    auto* background = dynamic_cast<Dialog*>(page->GetLayout()->FindWidget("Background"));
    ASSERT_NE(background, nullptr);
    auto* back = dynamic_cast<Button*>(background->FindWidget("BackButton"));
    ASSERT_NE(back, nullptr);
    back->m_clickSignal.Emit(back->GetName());
    EXPECT_TRUE(Run([&] { return dynamic_cast<HudTabLayout*>(hud.GetTopScreen()) == nullptr && hud.CanShowScreen(); }))
        << "the tab menu stays open";
}

// A friend's answer to a gate request makes the friend a helper of that gate, once, and
// queues the got-help popup for the messages screen.
TEST_F(MessagingOnlineTest, AFriendsGateAnswerCountsOnceAsHelpAndQueuesTheGotHelpPopup)
{
    SignInAnnWithFriendBob();
    if (HasFatalFailure())
        return;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    Engine::String gateName;
    GateProgress* gate = nullptr;
    for (const auto& [id, area] : logic.GetStreamModel().GetAreas()) {
        if (area->gate && (gate = logic.FindGateProgress(area->gate->name)) != nullptr) {
            gateName = area->gate->name;
            break;
        }
    }
    ASSERT_NE(gate, nullptr) << "a gate of the main map in the profile";
    const uint32_t used = gate->usedFriends;
    const std::string answer = std::string(R"({"type": 3, "from": "", "gateId": ")") + gateName.CStr() + R"("})";
    FromBob(answer);
    FromBob(answer);
    FromBob(R"({"type": 3, "from": "", "gateId": "no such gate"})");
    ASSERT_TRUE(Fetch());
    ASSERT_TRUE(Fetch());
    const std::string bob = Friends().GetFriendByZumelId(m_bob)->id;
    EXPECT_EQ(std::string(gate->fbIdOne.CStr()), bob);
    EXPECT_TRUE(gate->fbIdTwo.IsEmpty()) << "one friend helps once";
    EXPECT_EQ(gate->usedFriends, used + 1);
    GotGateHelpScreen* popup = Hud::GetInstance().GetCachedScreen<GotGateHelpScreen>();
    EXPECT_EQ(popup->GetQueuedCount(), 1u);
    EXPECT_TRUE(popup->HasPendingInfo()) << "Bob awaits lives in return";
}

TEST_F(MessagingOnlineTest, TheGotHelpPopupShowsTheHelpersAndWaitsForAConnection)
{
    Start();
    SettleStartUp();
    if (HasFatalFailure())
        return;
    Hud& hud = Hud::GetInstance();
    GotGateHelpScreen* popup = hud.GetCachedScreen<GotGateHelpScreen>();
    GateProgress thanked;
    thanked.fbIdOne = "s1";
    thanked.sentLives[0] = true;
    GateProgress helped;
    helped.fbIdOne = "s1";
    helped.fbIdTwo = "s2";
    auto entry = [](const GateProgress& _gate) {
        auto info = std::make_unique<GotGateHelpScreen::Info>();
        info->gate = &_gate;
        info->textParameter = "Gate";
        return info;
    };
    // Taken from the end: an entry whose helpers were all sent lives is dropped.
    popup->QueueInfo(entry(helped));
    popup->QueueInfo(entry(thanked));
    EXPECT_TRUE(popup->HasPendingInfo());
    EXPECT_EQ(popup->GetQueuedCount(), 1u);
    GotGateHelpScreen* shown = nullptr;
    ASSERT_TRUE(Run([&] { return shown != nullptr || (shown = hud.ShowPopup<GotGateHelpScreen>(1)) != nullptr; }));
    ASSERT_EQ(shown, popup);
    ASSERT_TRUE(Run([&] { return popup->IsLayoutBound(); }));
    ASSERT_NE(popup->GetCurrentInfo(), nullptr);
    EXPECT_EQ(popup->GetQueuedCount(), 0u);
    // Two helpers: two ticks; the third has none.
    Scene* layout = popup->GetLayout();
    std::vector<bool> ticks;
    for (const char* slot : {"friend_one", "friend_two", "friend_three"}) {
        auto* button = FindIn<Button>(layout, "Scroll", slot);
        ASSERT_NE(button, nullptr) << slot;
        EXPECT_FALSE(button->IsTouchEnabled()) << slot;
        Widget* tick = button->FindWidget("icon_tick", true);
        ticks.push_back(tick != nullptr && tick->IsVisible());
    }
    EXPECT_EQ(ticks, (std::vector<bool>{true, true, false}));
    // Drawn, settled in: ticks by the first two pictures, none by the third.
    ASSERT_TRUE(Run([&] { return hud.CanShowScreen(); }));
    std::vector<bool> drawnTicks;
    for (const char* slot : {"friend_one", "friend_two", "friend_three"})
        drawnTicks.push_back(ShowsAround(*popup, *FindIn<Button>(layout, "Scroll", slot)->FindWidget("icon_tick", true),
                                         IsTickGreen));
    EXPECT_EQ(drawnTicks, (std::vector<bool>{true, true, false}));
    // Not signed in: OK does nothing and the popup stays.
    Kelvane::Social::ClearSentDialogs();
    popup->OnOkPressed();
    ASSERT_TRUE(Run([] { return true; }));
    EXPECT_TRUE(Kelvane::Social::GetSentDialogs().empty());
    EXPECT_TRUE(popup->IsLayoutBound());
    EXPECT_NE(popup->GetCurrentInfo(), nullptr);
    popup->OnBack("");
    EXPECT_EQ(popup->GetCurrentInfo(), nullptr);
}
