// The pieces the landing and title screens are made of.
#include "engine/Core/FrameClock.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/SignInScreen/LoginWallpaper.h"
#include "source/screens/SignInScreen/StartupSequence.h"
#include "source/map/model/GameDownloader.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfiguration.h"

#include <json/reader.h>
#include <json/value.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Milliseconds. It stands at namespace scope because the tick source is a plain function, which
// cannot capture a fixture's member.
uint64_t s_spinnerClock = 0;
uint64_t SpinnerClock() { return s_spinnerClock; }

// Frames of a fixed length from a clock of the test's own.
class SpinnerFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetFrameClock();
        // One case steps 800 ms in a single frame, which the limit of 100 that TearDown sets would
        // cut short.
        Engine::SetMaxFrameDelta(1000);
        s_spinnerClock = 1000;
        Engine::SetTickSource(SpinnerClock);
        // This first tick takes the starting reading of 1000, so the first Frame measures only its
        // own length.
        Engine::Tick();
    }
    void TearDown() override
    {
        // The tick source and the limit are process-wide, so both are put back for the tests that
        // follow.
        Engine::SetTickSource(nullptr);
        Engine::SetMaxFrameDelta(100);
    }
    static void Frame(Engine::Node& _node, uint64_t _ms)
    {
        // The clock has to move before the tick, and the tick has to come before the update, or
        // the node would see the previous frame's length.
        s_spinnerClock += _ms;
        Engine::Tick();
        _node.UpdateTree();
    }
};

} // namespace

TEST(LoginWallpaper, TheNearestAspectWinsAndTiesGoToTheLaterChoice)
{
    // The choice goes by width / height, not by size: 1536x2048 is 0.75 and takes the 768x1024
    // file. 544 / 1024 lies exactly 0.03125 from both neighbours, with no rounding, so it is a
    // true tie. 1179 / 2556 is about 0.46, below every choice, and takes the nearest, 0.5.
    const struct {
        float width;
        float height;
        const char* file;
    } cases[] = {
        {768.0f, 1024.0f, "Login/wp/768x1024.webp"}, // 0.75
        {1080.0f, 1920.0f, "Login/wp/576x1024.webp"}, // 0.5625
        {540.0f, 1080.0f, "Login/wp/576x1152.webp"}, // 0.5
        {544.0f, 1024.0f, "Login/wp/576x1024.webp"}, // 0.53125, as near 0.5 as 0.5625
        {1179.0f, 2556.0f, "Login/wp/576x1152.webp"}, // taller than 1:2
        {1536.0f, 2048.0f, "Login/wp/768x1024.webp"},
        {1242.0f, 2208.0f, "Login/wp/576x1024.webp"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(std::string(LoginWallpaper::ChooseFile(each.width, each.height)), each.file)
            << each.width << "x" << each.height;
}

TEST_F(SpinnerFrames, TheSpinnerTurnsWhileRunningAndStoppedHidesKeepingItsAngle)
{
    Engine::SharedPtr<SpinnerGraphics> spinner(new SpinnerGraphics());
    // Visibility is checked on the sprite inside, because that is what Start shows and Stop hides.
    Engine::Node* sprite = spinner->GetFirstChild();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->IsVisible());
    Frame(*spinner, 100);
    EXPECT_EQ(spinner->GetAngle(), 0.0f) << "stopped at construction";

    spinner->Start();
    spinner->Start();
    EXPECT_TRUE(sprite->IsVisible());
    // The spinner turns half a degree per millisecond, so 100 ms give 50; a doubled start would
    // give 100.
    Frame(*spinner, 100);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 50.0f) << "a second Start does not speed it up";
    // 800 ms turn it 400 degrees, shown as 40 past the 50.
    Frame(*spinner, 800);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 90.0f);

    spinner->Stop();
    EXPECT_FALSE(sprite->IsVisible());
    Frame(*spinner, 100);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 90.0f);
    // The 100 ms spent stopped are not caught up: from 90, another 20 ms add 10 degrees.
    spinner->Start();
    Frame(*spinner, 20);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 100.0f);
}

namespace {

Json::Value ParseSettings(const char* _text)
{
    Json::Value value;
    Json::Reader().parse(_text, value);
    return value;
}

// A configuration whose answer the test gives.
class HeldConfiguration : public Crosslane_Legacy::Hivelet::AppConfiguration {
public:
    void Destroy() override {}
    // Only counts. The answer comes when a case emits onFetched or onFetchFailed, which lets it
    // choose the order of events.
    void Fetch() override { ++fetches; }
    void Create() override {}
    int fetches = 0;
};

// The sequence over a real downloader that no assets service answers: the test
// reports each folder's end itself.
class Startup : public ::testing::Test {
protected:
    // The services and hooks have to be attached before the first Update, which leaves the start
    // step, queues the downloads and asks for the configuration. Each case therefore begins in
    // eStep_FirstDownloads.
    void SetUp() override
    {
        StartupSequence::Services services;
        services.downloader = &m_downloader;
        services.appConfiguration = &m_configuration;
        StartupSequence::Hooks hooks;
        // Each call is recorded, so a case can tell one call from several.
        hooks.showButtons = [this](bool _show) { m_buttons.push_back(_show); };
        hooks.registerLevels = [this] { ++m_registered; };
        m_sequence.Attach(services, std::move(hooks));
        m_sequence.SetStep(StartupSequence::eStep_Start);
        m_sequence.Update();
    }
    // The sequence is given pointers to the configuration and the downloader. Declared before it,
    // they are destroyed after it.
    HeldConfiguration m_configuration;
    GameDownloader m_downloader;
    StartupSequence m_sequence;
    std::vector<bool> m_buttons;
    int m_registered = 0;
};

} // namespace

TEST_F(Startup, WaitsForSettingsQuestbookAndTheConfigurationInAnyOrderThenRunsToTheEnd)
{
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_FirstDownloads);
    EXPECT_TRUE(m_downloader.HasWork()) << "the three first downloads are queued";
    // A report for another folder in this step changes nothing.
    m_sequence.OnDownloadFinished("levels");
    m_sequence.OnDownloadFinished("cross_promo");
    m_sequence.OnDownloadFinished("settings");
    m_sequence.OnDownloadFinished("questbook");
    // All three folders have ended, yet the step holds because the configuration has not answered.
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_FirstDownloads);
    EXPECT_EQ(m_configuration.fetches, 1);
    // A failed fetch is an answer too.
    m_configuration.onFetchFailed.Emit(7, "refused");
    // The last missing answer moves the step on by itself, without an Update in between.
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_VersionCheck);

    // No remote settings: the version passes and an empty levels list skips the wait.
    m_sequence.Update();
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_ExtraLevels);
    m_sequence.Update();
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_Install);
    EXPECT_TRUE(m_sequence.AreExtraLevelsDone());
    // Three updates are enough to get from the install step to the end.
    for (int i = 0; i < 3; ++i)
        m_sequence.Update();
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_Done);
    EXPECT_EQ(m_registered, 1);
    // The buttons were shown by exactly one call, and nothing hid them on the way.
    EXPECT_EQ(m_buttons, std::vector<bool>{true});
    m_sequence.Update();
    EXPECT_EQ(m_registered, 1) << "done stays done";
}

TEST_F(Startup, AConfigurationAnswerBeforeTheDownloadsWaitsForThemAndARestartClearsTheFlags)
{
    // The configuration answers first here. With settings in as well, only the questbook is still
    // missing.
    m_configuration.onFetched.Emit("{}");
    m_sequence.OnDownloadFinished("settings");
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_FirstDownloads);
    // A new session starts again: the earlier answers no longer count.
    m_sequence.SetStep(StartupSequence::eStep_Start);
    m_sequence.Update();
    m_sequence.OnDownloadFinished("questbook");
    // Reports the configuration's end directly instead of through its signals.
    m_sequence.OnAppConfigurationDone();
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_FirstDownloads) << "settings not reported again";
    // This completes the set although cross_promo was never reported: that folder is queued with
    // the others but not waited for.
    m_sequence.OnDownloadFinished("settings");
    EXPECT_EQ(m_sequence.GetStep(), StartupSequence::eStep_VersionCheck);
}

TEST(StartupSettings, ExtraLevelNamesKeepOnlyPlainFileNames)
{
    // Entries with a slash or backslash, the bare double dot and the number are dropped, and the
    // rest keep their order. In the raw string the doubled backslash is JSON for a single one.
    const Json::Value settings = ParseSettings(
        R"({"ab_extraassets": {"levels": ["level_1.json", "../x", "a/b", "a\\b", "..", 7, "level_2.json"]}})");
    EXPECT_EQ(StartupSequence::ExtraLevelNames(settings),
              (std::vector<std::string>{"level_1.json", "level_2.json"}));
    // A missing section, an empty list and a wrong type at either level all come out as no extra
    // levels.
    for (const char* text : {R"({})", R"({"ab_extraassets": {"levels": []}})", R"({"ab_extraassets": {"levels": "x"}})",
                             R"({"ab_extraassets": 3})"})
        EXPECT_TRUE(StartupSequence::ExtraLevelNames(ParseSettings(text)).empty()) << text;
}

TEST(StartupSettings, OnlyAMinimumAboveTheRunningVersionBlocks)
{
    // The running version here is 1.0.0. The parts are compared from major down, so 0.9.9 is lower
    // despite its larger minor and micro. Missing parts do not void a minimum: a major of 2 alone
    // still blocks.
    const struct {
        const char* settings;
        bool allowed;
    } cases[] = {
        {R"({})", true},
        {R"({"version": {"minimum": {"major": 1, "minor": 0, "micro": 0}}})", true}, // the running version itself
        {R"({"version": {"minimum": {"major": 0, "minor": 9, "micro": 9}}})", true},
        {R"({"version": {"minimum": {"major": 1, "minor": 0, "micro": 1}}})", false},
        {R"({"version": {"minimum": {"major": 2}}})", false},
        {R"({"version": {"minimum": {"major": "9"}}})", true}, // not an integer: no minimum
    };
    for (const auto& each : cases)
        EXPECT_EQ(StartupSequence::IsVersionAllowed(ParseSettings(each.settings)), each.allowed) << each.settings;
}

