#include "platform/services/RunLoop.h"
#include "platform/social/SocialDialogs.h"
#include "platform/social/SocialSdk.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Kelvane::Social {
namespace {

class SocialSdkTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The random number keeps test processes that run at once out of each other's folders.
        m_folder = std::filesystem::temp_directory_path() / ("kelvane-social-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(m_folder);
        // The token files written by the tests name "app1", and a token of another application
        // counts as none.
        ApplicationDelegate::Shared().SetAppId("app1");
        // The two scripts do not exist yet; the tests write them after this call and count on
        // their being read at first use.
        Configure(Settings{m_folder.string(), Path("login.txt"), Path("dialogs.txt")});
        ClearSentDialogs();
    }
    void TearDown() override
    {
        // The global settings go back to their defaults before the folder they name is removed.
        ApplicationDelegate::Shared().SetAppId("");
        Configure(Settings{});
        std::filesystem::remove_all(m_folder);
    }

    std::string Path(const std::string& _name) const { return (m_folder / _name).string(); }
    void Write(const std::string& _name, const std::string& _text) const { std::ofstream(Path(_name)) << _text; }

    // As after a restart: the settings read afresh.
    void Restart() const { Configure(Settings{m_folder.string(), Path("login.txt"), Path("dialogs.txt")}); }

    // Carries one login through to its answer. The callback writes to locals by reference, so the
    // run loop has to be drained before this returns.
    LoginResult LogIn(const std::vector<std::string>& _permissions)
    {
        LoginResult result;
        bool answered = false;
        LoginManager().LogInWithReadPermissions(_permissions, [&](const LoginResult& _result) {
            result = _result;
            answered = true;
        });
        EXPECT_FALSE(answered) << "answers come later, from the run loop";
        Platform::RunLoop::Main().Drain();
        EXPECT_TRUE(answered);
        return result;
    }

    std::filesystem::path m_folder;
};

TEST_F(SocialSdkTest, LoginScriptAnswersInOrderAndTheTokenIsKeptForTheUserAlone)
{
    // The comment and the blank line give no answer, so six answers are left for the seven logins
    // below: two successes, a cancel, an error and two malformed lines. The seventh finds the
    // script used up.
    Write("login.txt", "# answers\n"
                       "success tok-1 user_friends 3600\n"
                       "\n"
                       "success tok-2 *\n"
                       "cancel\n"
                       "error the network is down\n"
                       "success tok-3 user_friends soon\n"
                       "hello\n");
    // Two permissions are asked for and the script grants one, so the other must come back as
    // declined.
    LoginResult result = LogIn({"user_friends", "user_birthday"});
    EXPECT_EQ(result.outcome, LoginResult::Success);
    EXPECT_EQ(result.granted, std::vector<std::string>{"user_friends"});
    EXPECT_EQ(result.declined, std::vector<std::string>{"user_birthday"});
    ASSERT_TRUE(AccessToken::Current());
    EXPECT_EQ(AccessToken::Current()->token, "tok-1");
    EXPECT_FALSE(AccessToken::Current()->IsExpired());

    struct stat info{};
    ASSERT_EQ(::stat(Path("social_token.json").c_str(), &info), 0);
    // The mask drops the file type bits of the mode and leaves the permission bits to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The "*" of the second answer grants whatever was asked for, so nothing is declined.
    result = LogIn({"user_friends", "user_birthday"});
    EXPECT_EQ(result.declined, std::vector<std::string>{});
    EXPECT_TRUE(AccessToken::Current()->HasPermission("user_birthday"));
    EXPECT_EQ(LogIn({"a"}).outcome, LoginResult::Cancelled);
    result = LogIn({"a"});
    EXPECT_EQ(result.outcome, LoginResult::Failed);
    EXPECT_EQ(result.error, "the network is down");
    // Malformed answers and a script that has run out fail, and leave the token.
    EXPECT_EQ(LogIn({"a"}).outcome, LoginResult::Failed);
    EXPECT_EQ(LogIn({"a"}).outcome, LoginResult::Failed);
    EXPECT_EQ(LogIn({"a"}).outcome, LoginResult::Failed);
    // The line with tok-3 has "soon" where a number of seconds belongs, so it is malformed and
    // tok-2 stays current.
    EXPECT_EQ(AccessToken::Current()->token, "tok-2");

    // After this the token can only come from the file, not from memory.
    Restart();
    ASSERT_TRUE(AccessToken::Current());
    EXPECT_EQ(AccessToken::Current()->token, "tok-2");
    LoginManager().LogOut();
    // Without a second restart the check would only show that the token in memory was dropped.
    Restart();
    EXPECT_FALSE(AccessToken::Current());
    EXPECT_FALSE(std::filesystem::exists(Path("social_token.json")));
}

TEST_F(SocialSdkTest, ACorruptOrForeignTokenFileCountsAsLoggedOut)
{
    // Left open at the end, so each case can add its own "appId" and closing brace. The expiry
    // lies in the year 2096, so it cannot be the reason a case is refused.
    const std::string good = R"({"format":"kelvane-social-token-1","token":"tok","permissions":["p"],"expires":4000000000,)";
    // Each text has one thing wrong, such as an empty token, a permission that is a number or an
    // expiry that is a string. The last is well formed and fails only for the 70000 spaces in
    // front of it.
    for (const std::string& file : {
             std::string("not json"),
             std::string("[1, 2]"),
             std::string(R"({"format":"other","token":"tok","permissions":[],"expires":1,"appId":"app1"})"),
             good + R"("appId":"another app"})",
             good + R"("appId":"app1", "x": })",
             std::string(R"({"format":"kelvane-social-token-1","token":"","permissions":[],"expires":1,"appId":"app1"})"),
             std::string(R"({"format":"kelvane-social-token-1","token":"tok","permissions":[3],"expires":1,"appId":"app1"})"),
             std::string(R"({"format":"kelvane-social-token-1","token":"tok","permissions":[],"expires":"1","appId":"app1"})"),
             std::string(70000, ' ') + good + R"("appId":"app1"})",
         }) {
        Write("social_token.json", file);
        Restart();
        EXPECT_FALSE(AccessToken::Current()) << file.substr(0, 80);
    }
    // The same beginning with the right application is accepted, so the refusals above come from
    // what each case changed.
    Write("social_token.json", good + R"("appId":"app1"})");
    Restart();
    ASSERT_TRUE(AccessToken::Current());
    EXPECT_TRUE(AccessToken::Current()->HasPermission("p"));
}

// Notes each callback as a line of text in order of arrival, so one comparison covers both the
// answers and their order.
class Outcomes : public DialogDelegate {
public:
    void DidComplete(const Json::Value& _results) override { seen.push_back("results " + Compact(_results)); }
    void DidCancel() override { seen.push_back("cancel"); }
    void DidFail(const std::string& _error) override { seen.push_back("error " + _error); }

    // JsonCpp keeps object members sorted by name, so the text can be compared whatever order they
    // were set in.
    static std::string Compact(const Json::Value& _value)
    {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return Json::writeString(writer, _value);
    }

    std::vector<std::string> seen;
};

TEST_F(SocialSdkTest, DialogsAnswerTheirScriptThenSendAndRecordWhatTheyWouldSend)
{
    // Four answers for five game requests: the last of these is malformed, and the fifth request
    // finds the script used up and is answered as sent.
    Write("dialogs.txt", "results {\"request\": \"7\"}\ncancel\nerror no network\nresults {broken\n");
    Outcomes outcomes;
    GameRequestContent content;
    content.message = "A life for you";
    content.recipients = {"g-1", "g-2"};
    content.filters = 2;
    for (int i = 0; i < 5; ++i)
        ShowGameRequestDialog(content, &outcomes);
    ShowAppInviteDialog(AppInviteContent{"https://example.com/app"}, &outcomes);
    Outcomes dropped;
    ShowGameRequestDialog(content, &dropped);
    // Cancelled before the run loop is drained, so this delegate must hear nothing.
    CancelDialogs(&dropped);
    EXPECT_TRUE(outcomes.seen.empty());
    Platform::RunLoop::Main().Drain();

    EXPECT_EQ(outcomes.seen, (std::vector<std::string>{
                                 R"(results {"request":"7"})",
                                 "cancel",
                                 "error no network",
                                 "error malformed dialog answer",
                                 R"(results {"request":"1005","to":["g-1","g-2"]})",
                                 R"(results {"didComplete":true})",
                             }));
    EXPECT_TRUE(dropped.seen.empty());
    // Five requests, one invite and the dropped request make seven: cancelling a dialog does not
    // take back its record.
    ASSERT_EQ(GetSentDialogs().size(), 7u);
    EXPECT_EQ(Outcomes::Compact(GetSentDialogs()[0]),
              R"({"data":"","dialog":"gameRequest","filters":2,"message":"A life for you","outcome":"results",)"
              R"("title":"","to":["g-1","g-2"]})");
    EXPECT_EQ(GetSentDialogs()[5]["appLinkUrl"].asString(), "https://example.com/app");
    std::ifstream record(Path("social_dialogs.jsonl"));
    int lines = 0;
    for (std::string line; std::getline(record, line);)
        ++lines;
    EXPECT_EQ(lines, 7);
}

} // namespace
} // namespace Kelvane::Social
