// Plays levels with the game program as ./run --level does, headless, each run in
// folders of its own: recorded touch scripts replayed with their seed, the result
// line, the last frame, the analytics file, and the refusals of bad input; and opens
// screens by name as ./run --screen does.
#include "engine/IO/tests/TempFolders.h"
#include "source/application/tests/GameScreenshot.h"
#include "testsupport/LocalBackendServer.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Fizzgrove::Testing::IsPanelPixel;

const std::string kWonScript = KELVANE_TESTDATA "runs/level_0001_won_seed7.touches";
const std::string kLostScript = KELVANE_TESTDATA "runs/level_0911_lost_seed7.touches";
const std::string kRowBlastScript = KELVANE_TESTDATA "runs/level_0941_row_blast.touches";
const std::string kThirtyShotsScript = KELVANE_TESTDATA "runs/level_0003_thirty_shots.touches";
const std::string kQuitScript = KELVANE_TESTDATA "runs/level_0001_quit_after_shot_seed7.touches";
const std::string kStreakScript = KELVANE_TESTDATA "runs/title_map_level_0001_streak_won_seed7.touches";
// A level given by its file: three shots and five of the top row's cells empty.
const std::string kLostLevel = "\"" KELVANE_TESTDATA "levels/map_base/level_0911.itx\"";

struct GameRun {
    int status = -1;
    std::string output;
    // The "level result: ..." text, empty when none was logged.
    std::string result;
    int resultLines = 0;
};

// The game with _arguments in its own Documents and Caches (the caches hold the analytics file).
// Sound is not looked at unless _audioOutput names one: OpenAL's null output keeps the machine's
// sound server out. One frame in 150 is drawn (two and a half seconds of game time), and the last:
// the results and the last frames are what is checked, and software rasterising was most of each
// run's time even at one frame in 30. _environment holds more "NAME=value " settings.
GameRun RunGame(const TempFolders& _folders, const std::string& _arguments, const std::string& _audioOutput = "null",
                const std::string& _environment = "")
{
    const std::filesystem::path output = _folders.Root() / "output.txt";
    const std::string command = _environment + "ALSOFT_DRIVERS=" + _audioOutput + " KELVANE_DOCUMENTS_DIR=\"" + _folders.Documents().string()
                                + "\" KELVANE_CACHES_DIR=\"" + _folders.Caches().string() + "\" \"" KELVANE_GAME
                                "\" --headless --draw-every 150 " + _arguments + " > \"" + output.string() + "\" 2>&1";
    GameRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = TempFolders::Get(output);
    size_t at = 0;
    while ((at = run.output.find("level result: ", at)) != std::string::npos) {
        const size_t end = run.output.find('\n', at);
        run.result = run.output.substr(at, end - at);
        ++run.resultLines;
        at = end;
    }
    return run;
}

// The result line a recorded script's run ends with, kept beside it as "<script>.outcome".
std::string RecordedOutcome(const std::string& _script)
{
    std::filesystem::path file(_script);
    file.replace_extension(".outcome");
    std::string line = TempFolders::Get(file);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    EXPECT_FALSE(line.empty()) << "no recorded outcome " << file;
    return "level result: " + line;
}

// The result line of a replay, which must end the level.
std::string Replay(const std::string& _level, const std::string& _script, int _seed)
{
    const TempFolders folders;
    // Nothing of the result depends on the view: a small one draws faster.
    const GameRun run = RunGame(folders, "--size 320x520 --level " + _level + " --touches \"" + _script +
                                             "\" --seed " + std::to_string(_seed));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.resultLines, 1) << run.output;
    return run.result;
}

// A screenshot of the full 640-wide view.
::testing::AssertionResult ReadScreenshot(const std::filesystem::path& _file, Kelvane::Tools::Image& _image)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Kelvane::Tools::ReadFileBytes(_file.string(), bytes))
        return ::testing::AssertionFailure() << "no screenshot " << _file;
    if (!Kelvane::Tools::DecodePng(bytes, _image, error))
        return ::testing::AssertionFailure() << error;
    if (_image.width != 640u)
        return ::testing::AssertionFailure() << "screenshot " << _image.width << " wide";
    return ::testing::AssertionSuccess();
}

bool IsNear(const uint8_t* _pixel, const int (&_rgb)[3])
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(_pixel[i]) - _rgb[i]) > 12)
            return false;
    }
    return true;
}

// Whether _test holds for most of the 17 pixels of column _x around row _y: the summaries' sparks
// fly at random over the panels and may cover any single pixel.
template <typename Test>
bool MostlyAround(const Kelvane::Tools::Image& _image, uint32_t _x, uint32_t _y, Test _test)
{
    int hits = 0;
    for (uint32_t y = _y - 8; y <= _y + 8; ++y)
        hits += _test(_image.At(_x, y)) ? 1 : 0;
    return hits > 8;
}

// The panel near its edges at each of _xs on row _y and, when _outside is given, not at that column.
void ExpectPanelRim(const Kelvane::Tools::Image& _image, uint32_t _y, std::initializer_list<uint32_t> _xs,
                    std::optional<uint32_t> _outside = std::nullopt)
{
    for (const uint32_t x : _xs)
        EXPECT_TRUE(MostlyAround(_image, x, _y, IsPanelPixel)) << "no panel at " << x << "," << _y;
    if (_outside)
        EXPECT_FALSE(IsPanelPixel(_image.At(*_outside, _y))) << "the panel spills past its edge";
}

// Dark text pixels in a band of the summary (rows _y - 20 to _y + 20, columns _fromX to _toX).
int DarkPixels(const Kelvane::Tools::Image& _image, uint32_t _y, uint32_t _fromX, uint32_t _toX)
{
    int dark = 0;
    for (uint32_t y = _y - 20; y < _y + 20; ++y) {
        for (uint32_t x = _fromX; x < _toX; ++x) {
            const uint8_t* pixel = _image.At(x, y);
            dark += pixel[0] + pixel[1] + pixel[2] < 150 ? 1 : 0;
        }
    }
    return dark;
}

// A level summary in a run _scale times the 640 x 1040 view: the panel near both its sides, the
// title, the score's caption and value, _stars of the three stars filled (yellow) and the rest
// empty, and a label on each of the two buttons.
void ExpectSummary(const Kelvane::Tools::Image& _image, int _stars, float _scale = 1.0f)
{
    ASSERT_EQ(_image.height, uint32_t(1040 * _scale));
    const auto at = [_scale](int _v) { return uint32_t(float(_v) * _scale); };
    const auto dark = [&](int _y, int _fromX, int _toX, int _least) {
        return DarkPixels(_image, at(_y), at(_fromX), at(_toX)) > int(float(_least) * _scale * _scale);
    };
    for (const int x : {75, 565})
        EXPECT_TRUE(MostlyAround(_image, at(x), at(560), IsPanelPixel)) << "no summary panel at " << x << ",560";
    EXPECT_TRUE(dark(378, 150, 490, 300)) << "no title";
    EXPECT_TRUE(dark(535, 250, 390, 100)) << "no score caption";
    // The won summary counts in the smaller score font, a little higher than the lost one.
    EXPECT_TRUE(dark(575, 220, 420, 100)) << "no score";
    constexpr int kFilled[3] = {250, 230, 30};
    const int starX[3] = {230, 320, 410};
    const int starY[3] = {460, 445, 460};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MostlyAround(_image, at(starX[i]), at(starY[i]), [&](const uint8_t* _p) { return IsNear(_p, kFilled); }),
                  i < _stars)
            << "star " << i;
    for (const int x : {185, 455})
        EXPECT_TRUE(dark(728, x - 90, x + 90, 100)) << "no label on the button at " << x;
}

TEST(LevelRun, ALostLevelFilesRecordedTouchesReplayToOneResultAndAnotherSeedChangesIt)
{
    const std::string first = Replay(kLostLevel, kLostScript, 7);
    EXPECT_EQ(first, RecordedOutcome(kLostScript));
    EXPECT_EQ(Replay(kLostLevel, kLostScript, 7), first);
    EXPECT_NE(Replay(kLostLevel, kLostScript, 8), first) << "the seed draws the level's bubbles";
}

TEST(LevelRun, ALostLevelEndsOnTheGeneralLoseSummaryShowingItsResult)
{
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "end.png";
    // The script was recorded in the half-size view.
    const GameRun run = RunGame(folders, "--size 320x520 --level " + kLostLevel + " --touches \"" + kLostScript +
                                             "\" --seed 7 --screenshot \"" + shot.string() + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.result.rfind("level result: lost stars=", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("Screen: GeneralLoseScreen"), std::string::npos) << run.output;
    std::vector<uint8_t> bytes;
    std::string error;
    Kelvane::Tools::Image image;
    ASSERT_TRUE(Kelvane::Tools::ReadFileBytes(shot.string(), bytes));
    ASSERT_TRUE(Kelvane::Tools::DecodePng(bytes, image, error)) << error;
    // A lost level shows its stars' empty slots whatever its score: gold stars read as a win.
    ExpectSummary(image, 0, 0.5f);

    // While the popup opens, the breaking heart stands between the score and the buttons; by
    // the end it has broken away.
    const auto vivid = [](const Kelvane::Tools::Image& _shot) {
        const uint8_t* pixel = _shot.At(160, 322);
        return std::max({pixel[0], pixel[1], pixel[2]}) - std::min({pixel[0], pixel[1], pixel[2]});
    };
    EXPECT_LT(vivid(image), 60) << "the heart is still whole at the end";
    const TempFolders opening;
    const std::filesystem::path early = opening.Root() / "heart.png";
    ASSERT_EQ(RunGame(opening, "--size 320x520 --level " + kLostLevel + " --touches \"" + kLostScript +
                                   "\" --seed 7 --frames 1900 --screenshot \"" + early.string() + "\"")
                  .status,
              0);
    Kelvane::Tools::Image heart;
    ASSERT_TRUE(Kelvane::Tools::ReadFileBytes(early.string(), bytes));
    ASSERT_TRUE(Kelvane::Tools::DecodePng(bytes, heart, error)) << error;
    EXPECT_GT(vivid(heart), 60) << "no heart while the popup opens";
}

TEST(ScreenRun, EachSummaryOpensByNameWithNoStarsAndAZeroScore)
{
    const TempFolders folders;
    for (const char* screen : {"SummaryScreenWin", "GeneralLoseScreen"}) {
        const std::filesystem::path shot = folders.Root() / (std::string(screen) + ".png");
        const GameRun run =
            RunGame(folders, std::string("--screen ") + screen + " --frames 120 --screenshot \"" + shot.string() + "\"");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("Screen: ") + screen), std::string::npos) << run.output;
        Kelvane::Tools::Image image;
        ASSERT_TRUE(ReadScreenshot(shot, image));
        ExpectSummary(image, 0);
    }
}

TEST(ScreenRun, TheEndlessRunSummaryOpensByNameWithItsPanelCountAndLabelledButtons)
{
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "endless.png";
    const GameRun run = RunGame(
        folders, "--screen SummaryScreenWinInfiniteLevel --frames 120 --screenshot \"" + shot.string() + "\"");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Screen: SummaryScreenWinInfiniteLevel"), std::string::npos) << run.output;
    Kelvane::Tools::Image image;
    ASSERT_TRUE(ReadScreenshot(shot, image));
    ExpectPanelRim(image, 560, {75u, 565u});
    EXPECT_GT(DarkPixels(image, 378, 150, 490), 300) << "no title";
    EXPECT_GT(DarkPixels(image, 515, 200, 440), 100) << "no caption";
    // The count is drawn in the summary's brown under its caption.
    int brown = 0;
    for (uint32_t y = 530; y < 580; ++y)
        for (uint32_t x = 290; x < 350; ++x) {
            const uint8_t* pixel = image.At(x, y);
            brown += pixel[0] > 70 && pixel[0] < 140 && pixel[1] < 70 && pixel[2] < 60 ? 1 : 0;
        }
    EXPECT_GT(brown, 20) << "no pig count";
    for (const uint32_t x : {185u, 455u})
        EXPECT_GT(DarkPixels(image, 728, x - 90, x + 90), 100) << "no label on the button at " << x;
    // The bird cheers above the count with two pigs on each side (the bird's violet body and the
    // pigs' pink skin, unlike the panel's cream, where they bob as they play).
    const uint8_t* bird = image.At(320, 410);
    EXPECT_TRUE(bird[2] > 170 && bird[2] > bird[1] + 50) << "no bird";
    for (const uint32_t x : {170u, 470u}) {
        int pink = 0;
        for (uint32_t y = 430; y < 490; ++y)
            for (uint32_t dx = 0; dx < 30; ++dx) {
                const uint8_t* pixel = image.At(x - 15 + dx, y);
                pink += pixel[0] > pixel[1] + 60 && pixel[0] > pixel[2] + 40 ? 1 : 0;
            }
        EXPECT_GT(pink, 40) << "no pig at " << x;
    }
}

TEST(LevelRun, AWonLevelEndsOnTheWinSummaryAndItsRecordingReplaysToTheSameResult)
{
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "end.png";
    const std::filesystem::path recording = folders.Root() / "again.touches";
    const GameRun run = RunGame(folders, "--level 1 --touches \"" + kWonScript + "\" --seed 7 --screenshot \"" +
                                         shot.string() + "\" --record \"" + recording.string() + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.resultLines, 1) << run.output;
    EXPECT_EQ(run.result, RecordedOutcome(kWonScript));

    // The level's start and end reached the analytics file.
    const std::string events = TempFolders::Get(folders.Caches() / "analytics_events.jsonl");
    EXPECT_NE(events.find("\"name\":\"level_start\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"name\":\"level_end\""), std::string::npos) << events;
    // Every event opens with the 21 common keys; the won level's end has its 55 own after them.
    std::istringstream lines(events);
    int levelEnds = 0;
    for (std::string line; std::getline(lines, line);) {
        Json::Value event;
        std::string errors;
        std::istringstream text(line);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &event, &errors)) << line;
        const Json::Value& parameters = event["parameters"];
        ASSERT_GE(parameters.size(), 21u) << line;
        EXPECT_EQ(parameters[0][0].asString(), "session_id") << line;
        EXPECT_EQ(parameters[20][0].asString(), "bal_feather") << line;
        if (event["name"].asString() != "level_end")
            continue;
        ++levelEnds;
        ASSERT_EQ(parameters.size(), 76u) << line;
        EXPECT_EQ(parameters[1][1].asString(), "saga") << line;
        EXPECT_EQ(parameters[2][1].asString(), "1") << line;
        EXPECT_EQ(parameters[21][0].asString(), "origin_screen") << line;
        EXPECT_EQ(parameters[22][1].asString(), "summary_win_screen") << line;
        EXPECT_EQ(parameters[75][0].asString(), "number_of_infinite_level_segments") << line;
    }
    EXPECT_EQ(levelEnds, 1);

    // The summary as a player sees it: its panel, title, earned stars, counted score and labelled buttons.
    Kelvane::Tools::Image image;
    ASSERT_TRUE(ReadScreenshot(shot, image));
    ExpectSummary(image, 3);

    // The touches the run made, recorded, play the same level again.
    EXPECT_EQ(Replay("1", recording.string(), 7), run.result);
    // The script's last tap skips the win's celebration: without it the celebration plays out to
    // the same score and board.
    const std::string script = TempFolders::Get(kWonScript);
    const size_t lastTap = script.rfind('\n', script.rfind(" began ")) + 1;
    const std::filesystem::path unskipped = folders.Root() / "unskipped.touches";
    TempFolders::Put(unskipped, script.substr(0, lastTap));
    EXPECT_EQ(Replay("1", unskipped.string(), 7), run.result);
}

TEST(LevelRun, ALevelOfTheBackendsWinStreakWonFromTheMapEndsOnTheStreaksWinPopup)
{
    // The backend announces a running win streak with its rewards and serves its content pack.
    testsupport::LocalBackendServer backend(LOCAL_BACKEND_PROGRAM, testsupport::LocalBackendServer::Transport::Http, "",
                                            {"--configuration", KELVANE_TESTDATA "winstreak_configuration.json",
                                             "--assets", KELVANE_DLC_RELEASE_DIR "files"});
    ASSERT_TRUE(backend.start());
    // A new player's Play on the title, the streak's hub that opens as it starts on the map, level 1
    // (the first of the streak's window) from the map, and its winning shots. The script waits for
    // each screen, so a backend that answers later moves no touch off it; the clock's pace lets the
    // game's time-outs pass in real seconds while the backend answers. The run ends five seconds
    // after the win popup opens, however late that is; its frame limit only ends a hung run.
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "streak.png";
    const GameRun run = RunGame(folders,
                                "--real-time 800 --seed 7 --frames 6000 --until \"Screen: WinStreakWinScreen\" "
                                "--after 300 --touches \"" + kStreakScript +
                                    "\" --screenshot \"" + shot.string() + "\"",
                                "null",
                                "KELVANE_SERVER_URL=" + backend.baseUrl() +
                                    " KELVANE_CLIENT_SECRET=local-backend-client-secret ");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.resultLines, 1) << run.output;
    EXPECT_EQ(run.result, RecordedOutcome(kStreakScript));
    EXPECT_NE(run.output.find("Screen: WinStreakWinScreen"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Screen: SummaryScreenWin"), std::string::npos) << "the plain summary instead";

    Kelvane::Tools::Image image;
    ASSERT_TRUE(ReadScreenshot(shot, image));
    // The win summary with three stars and its score, and the streak's panel under the score: its
    // icon (orange chevrons left of the caption), the caption "Win Streak", the count "1 / 1" and
    // its bar filled to the end.
    ExpectSummary(image, 3);
    int orange = 0;
    for (uint32_t y = 625; y < 670; ++y)
        for (uint32_t x = 110; x < 150; ++x) {
            const uint8_t* pixel = image.At(x, y);
            orange += pixel[0] > 200 && pixel[1] > 60 && pixel[1] < 190 && pixel[2] < 90 ? 1 : 0;
        }
    EXPECT_GT(orange, 150) << "no streak icon";
    EXPECT_GT(DarkPixels(image, 637, 160, 380), 300) << "no streak caption";
    EXPECT_GT(DarkPixels(image, 637, 440, 530), 100) << "no streak count";
    for (const uint32_t x : {250u, 450u}) {
        const uint8_t* bar = image.At(x, 673);
        EXPECT_TRUE(bar[0] > 180 && bar[1] > 160 && bar[2] < 80) << "the streak's bar is not filled at " << x;
    }
}

// How vivid the mean colour around a point is (largest channel less smallest): the bubbles'
// colours are vivid, the background is not.
int Vividness(const Kelvane::Tools::Image& _image, uint32_t _x, uint32_t _y)
{
    constexpr uint32_t kHalf = 8;
    constexpr int kCount = (2 * kHalf + 1) * (2 * kHalf + 1);
    int sum[3] = {};
    for (uint32_t y = _y - kHalf; y <= _y + kHalf; ++y) {
        for (uint32_t x = _x - kHalf; x <= _x + kHalf; ++x) {
            for (int i = 0; i < 3; ++i)
                sum[i] += _image.At(x, y)[i];
        }
    }
    return (std::max({sum[0], sum[1], sum[2]}) - std::min({sum[0], sum[1], sum[2]})) / kCount;
}

// Near-white pixels in the band across a cell's middle (17 rows, 55 columns) around _x, _y: a
// bursting bubble's white rays and ring cross it, a standing bubble shows none there.
int BurstPixels(const Kelvane::Tools::Image& _image, uint32_t _x, uint32_t _y)
{
    int count = 0;
    for (uint32_t y = _y - 8; y <= _y + 8; ++y) {
        for (uint32_t x = _x - 27; x <= _x + 27; ++x) {
            const uint8_t* pixel = _image.At(x, y);
            count += std::min({pixel[0], pixel[1], pixel[2]}) > 225 ? 1 : 0;
        }
    }
    return count;
}

TEST(LevelRun, AFrameInTheMiddleOfARowBlastShowsItsMiddlePoppedAndItsEndsStanding)
{
    // One shot lands under the row blast at column 6 of row 5; the row pops outwards from it,
    // a column at a time. Row 5's centres lie at y 325, x 59 + 58 (column - 1).
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "blast.png";
    const GameRun run = RunGame(folders, "--level \"" KELVANE_TESTDATA "levels/map_base/level_0941.itx\" --seed 7 "
                                         "--touches \"" + kRowBlastScript + "\" --frames 100 --screenshot \"" +
                                         shot.string() + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    Kelvane::Tools::Image image;
    ASSERT_TRUE(ReadScreenshot(shot, image));
    const auto centreX = [](uint32_t _column) { return 59 + 58 * (_column - 1); };
    for (const uint32_t column : {5u, 6u, 7u})
        EXPECT_GT(BurstPixels(image, centreX(column), 325), 30) << "column " << column << " still holds its bubble";
    for (const uint32_t column : {1u, 2u, 10u}) {
        EXPECT_GT(Vividness(image, centreX(column), 325), 100) << "column " << column << " popped already";
        EXPECT_EQ(BurstPixels(image, centreX(column), 325), 0) << "column " << column << " bursts already";
    }
}

TEST(LevelRun, BadInputStopsWithAnErrorNamingItAndStatusTwo)
{
    const TempFolders folders;
    const std::filesystem::path malformed = folders.Root() / "broken.itx";
    TempFolders::Put(malformed, "{\"version\": 1, \"bubbles\": [");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--level \"" + (folders.Root() / "none.itx").string() + "\"", "none.itx' is no level file"},
        {"--level 9998", "--level '9998' is no level of the main map: its levels are 1 to "},
        {"--level 99999", "--level '99999' is no level of the main map: its levels are 1 to "},
        {"--level \"" + malformed.string() + "\"", "broken.itx' is not a playable level file: " + malformed.string()},
        {"--level 1 --frames 5 --screenshot \"" + (folders.Root() / "no" / "shot.png").string() + "\"",
         "--screenshot: the folder '" + (folders.Root() / "no").string() + "' does not exist"},
        {"--level 1 --seed seven", "--seed 'seven'"},
        {"--level 1 --touches \"" + (folders.Root() / "none.touches").string() + "\"", "cannot open the touch script"},
        {"--level 1 --record \"" + (folders.Root() / "no" / "such" / "folder.touches").string() + "\"",
         "cannot write the touch script"},
        {"--level", "--level needs a value"},
        {"--screen NoSuchScreen", "--screen: no screen class 'NoSuchScreen'"},
        {"--screen GameHelper", "--screen: no screen class 'GameHelper'"},
    };
    for (const Case& c : cases) {
        const GameRun run = RunGame(folders, c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.resultLines, 0) << c.arguments;
        // The user's own file is named, not the copy the game reads.
        EXPECT_EQ(run.output.find("cache://"), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

// The map HUD's top bar: its coin (yellow) and heart (red) where the bar shows them.
bool ShowsTheTopBar(const Kelvane::Tools::Image& _image)
{
    const uint8_t* coin = _image.At(157, 50);
    const uint8_t* heart = _image.At(478, 50);
    return coin[0] > 200 && coin[1] > 150 && coin[2] < 60 && heart[0] > 180 && heart[1] < 80 && heart[2] < 80;
}

// Near-white pixels within 12 of (_x, _y): the bar's numbers are white on a grey-violet panel.
int WhitePixelsAround(const Kelvane::Tools::Image& _image, uint32_t _x, uint32_t _y)
{
    int count = 0;
    for (uint32_t y = _y - 12; y <= _y + 12; ++y) {
        for (uint32_t x = _x - 12; x <= _x + 12; ++x) {
            const uint8_t* pixel = _image.At(x, y);
            count += std::min({pixel[0], pixel[1], pixel[2]}) > 230 ? 1 : 0;
        }
    }
    return count;
}

// The mean colour of the disc of radius 24 around a point.
std::array<int, 3> DiscColour(const Kelvane::Tools::Image& _image, int _x, int _y, int _radius = 24)
{
    std::array<int, 3> sum{};
    int count = 0;
    for (int y = _y - _radius; y <= _y + _radius; ++y) {
        for (int x = _x - _radius; x <= _x + _radius; ++x) {
            if ((x - _x) * (x - _x) + (y - _y) * (y - _y) > _radius * _radius)
                continue;
            for (int i = 0; i < 3; ++i)
                sum[size_t(i)] += _image.At(uint32_t(x), uint32_t(y))[i];
            ++count;
        }
    }
    for (int& channel : sum)
        channel /= count;
    return sum;
}

TEST(LevelRun, LandedBubblesLookLikeTheBoardsOwnAfterThirtyShots)
{
    const TempFolders folders;
    const std::filesystem::path start = folders.Root() / "start.png";
    const std::filesystem::path end = folders.Root() / "end.png";
    // The board before any shot, once the intro's dimming is over.
    ASSERT_EQ(RunGame(folders, "--level 3 --seed 7 --frames 300 --screenshot \"" + start.string() + "\"").status, 0);
    const GameRun run = RunGame(folders, "--level 3 --seed 7 --touches \"" + kThirtyShotsScript +
                                             "\" --frames 2400 --screenshot \"" + end.string() + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.result, RecordedOutcome(kThirtyShotsScript));
    EXPECT_EQ(run.output.find("is not loaded"), std::string::npos) << run.output;

    Kelvane::Tools::Image before;
    Kelvane::Tools::Image after;
    ASSERT_TRUE(ReadScreenshot(start, before));
    ASSERT_TRUE(ReadScreenshot(end, after));
    // A yellow bubble of the level's top row, and where the script's shots landed without a match:
    // a yellow, a blue and a green bubble of the cluster they built under the board.
    const std::array<int, 3> boardYellow = DiscColour(before, 146, 79);
    struct Landed {
        int x, y;
        bool yellow;
    };
    for (const Landed landed : {Landed{406, 445, true}, Landed{348, 445, false}, Landed{378, 495, false}}) {
        const std::array<int, 3> colour = DiscColour(after, landed.x, landed.y);
        EXPECT_GT(std::max({colour[0], colour[1], colour[2]}) - std::min({colour[0], colour[1], colour[2]}), 100)
            << "the bubble at " << landed.x << "," << landed.y << " is washed out";
        if (!landed.yellow)
            continue;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(colour[i], boardYellow[i], 10) << "channel " << i << " of the bubble at " << landed.x << ","
                                                        << landed.y;
    }
}

TEST(LevelRun, TheLevelScreenShowsItsBarsAndTheShotsLeftInsideTheScreen)
{
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "start.png";
    ASSERT_EQ(RunGame(folders, "--level 1 --seed 7 --frames 400 --screenshot \"" + shot.string() + "\"").status, 0);
    Kelvane::Tools::Image image;
    ASSERT_TRUE(ReadScreenshot(shot, image));
    // The top bar spans the width above the board's top row.
    const uint8_t* left = image.At(5, 45);
    const int bar[3] = {left[0], left[1], left[2]};
    EXPECT_TRUE(IsNear(image.At(635, 45), bar)) << "the top bar stops short of the right edge";
    EXPECT_FALSE(IsNear(image.At(5, 470), bar)) << "no top bar at all";
    // The board's shifted rows (the second at y 125) end a half cell short of the right edge:
    // the background's foliage there is duller than any bubble's colour.
    for (const uint32_t y : {125u, 225u, 325u}) {
        const uint8_t* edge = image.At(632, y);
        EXPECT_LT(std::max({edge[0], edge[1], edge[2]}) - std::min({edge[0], edge[1], edge[2]}), 100)
            << "a bubble stands half past the right edge at y " << y;
    }
    // Level 1 gives 30 shots: the count is white on the bottom bar.
    EXPECT_GT(WhitePixelsAround(image, 250, 885), 20) << "no shots left shown";
    // The next bubble waits on the bar at the swap spot (225, 855), not hidden behind it: above
    // the count, its top differs from the bar's planks in the same row.
    const uint8_t* planks = image.At(450, 838);
    const int plank[3] = {planks[0], planks[1], planks[2]};
    EXPECT_FALSE(IsNear(image.At(225, 838), plank)) << "no next bubble at the swap spot";
    // The four boost icons, each in its colour and whole inside the screen: their bodies' upper
    // right, clear of the marks at their middles, is more vivid than the planks behind them.
    for (const uint32_t x : {90u, 250u, 410u, 570u}) {
        const uint8_t* icon = image.At(x, 930);
        EXPECT_GT(std::max({icon[0], icon[1], icon[2]}) - std::min({icon[0], icon[1], icon[2]}), 120)
            << "no boost icon at " << x << ",930";
    }
}

// The squared distance between two colours.
int ColourDistance(const std::array<int, 3>& _a, const std::array<int, 3>& _b)
{
    int sum = 0;
    for (size_t i = 0; i < 3; ++i)
        sum += (_a[i] - _b[i]) * (_a[i] - _b[i]);
    return sum;
}

// The launcher's bubbles stay over the bottom bar whatever the finger does: a held aim pulls the
// loaded bubble down onto the bar, and a tap on the next bubble, shown at the swap spot, swaps the
// two, each then showing the other's colour. The shots left below stay readable over them.
TEST(LevelRun, TheLaunchersBubblesShowOverTheBarWhileAimingAndSwapPlacesWhenTheNextIsTappedUnderTheShotsLeft)
{
    const TempFolders folders;
    // The launcher's bubble rests at (320, 802) and a held aim straight up pulls it 65 lower; the
    // next bubble waits at the swap spot (225, 855).
    constexpr int kLoadedY = 802;
    constexpr int kPulledY = 867;
    const auto shoot = [&folders](const char* _name, const std::string& _touches, Kelvane::Tools::Image& _image) {
        const std::filesystem::path shot = folders.Root() / (std::string(_name) + ".png");
        std::string touches;
        if (!_touches.empty()) {
            const std::filesystem::path script = folders.Root() / (std::string(_name) + ".touches");
            TempFolders::Put(script, _touches);
            touches = " --touches \"" + script.string() + "\"";
        }
        const GameRun run
            = RunGame(folders, "--level 1 --seed 8 --frames 260" + touches + " --screenshot \"" + shot.string() + "\"");
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_TRUE(ReadScreenshot(shot, _image));
    };
    Kelvane::Tools::Image still;
    Kelvane::Tools::Image aiming;
    Kelvane::Tools::Image swapped;
    ASSERT_NO_FATAL_FAILURE(shoot("still", "", still));
    ASSERT_NO_FATAL_FAILURE(shoot("aiming", "150f began 0 320 300\n", aiming));
    ASSERT_NO_FATAL_FAILURE(shoot("swapped", "150f began 0 225 855\n152f ended 0 225 855\n", swapped));

    const std::array<int, 3> loaded = DiscColour(still, 320, kLoadedY, 10);
    const std::array<int, 3> next = DiscColour(still, 225, 855, 10);
    const std::array<int, 3> bar = DiscColour(still, 320, kPulledY + 5, 6);
    ASSERT_GT(ColourDistance(loaded, next), 60 * 60) << "seed 8 loads two bubbles of one colour";
    const auto nearer = [](const std::array<int, 3>& _colour, const std::array<int, 3>& _to,
                           const std::array<int, 3>& _than) {
        return ColourDistance(_colour, _to) < ColourDistance(_colour, _than);
    };
    const std::array<int, 3> pulled = DiscColour(aiming, 320, kPulledY + 5, 6);
    EXPECT_TRUE(nearer(pulled, loaded, bar)) << "the pulled bubble is hidden by the bar";
    EXPECT_TRUE(nearer(DiscColour(swapped, 320, kLoadedY, 10), next, loaded)) << "the tap loaded no next bubble";
    EXPECT_TRUE(nearer(DiscColour(swapped, 225, 855, 10), loaded, next)) << "the swap spot does not show the old one";

    // The shots left start at (250, 885), beside the next bubble's lower right: the count's
    // white stands clear of the bubble, readable.
    int countBeside = 0;
    for (int y = 862; y < 896; ++y) {
        for (int x = 250; x < 300; ++x) {
            const uint8_t* pixel = still.At(uint32_t(x), uint32_t(y));
            if ((x - 225) * (x - 225) + (y - 855) * (y - 855) > 27 * 27 && std::min({pixel[0], pixel[1], pixel[2]}) > 225)
                ++countBeside;
        }
    }
    EXPECT_GT(countBeside, 20) << "the shots left are not drawn beside the next bubble";
}

TEST(ScreenRun, OfflineTheTitleShowsPlayAtOnceWithItsWidgetsWhereTheLayoutPutsThem)
{
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "title.png";
    // No backend address and no audio output.
    const GameRun run = RunGame(folders, "--frames 60 --screenshot \"" + shot.string() + "\"", "no-such-output");
    ASSERT_EQ(run.status, 0) << run.output;
    Kelvane::Tools::Image image;
    ASSERT_TRUE(ReadScreenshot(shot, image));
    // The layout is 640 x 960, centred 40 lower on this screen: the Play button (y 560) at 600, the
    // Connect button (y 740, 80 high) from 740 to 820, the title (y 240) centred near 280.
    // The buttons' faces are yellow over the green grass and the pale sky.
    const auto face = [&image](uint32_t _x, uint32_t _y) {
        const uint8_t* pixel = image.At(_x, _y);
        return pixel[0] > 230 && pixel[1] > 170 && pixel[2] < 110;
    };
    EXPECT_TRUE(face(320, 600)) << "no Play button within the first second";
    EXPECT_TRUE(face(320, 810) && !face(320, 730)) << "the Connect button is not where its layout puts it";
    uint32_t top = 0;
    uint32_t bottom = 0;
    for (uint32_t y = 180; y < 400; ++y) {
        for (uint32_t x = 200; x < 440; ++x) {
            const uint8_t* pixel = image.At(x, y);
            if (pixel[0] + pixel[1] + pixel[2] < 150) {
                top = top == 0 ? y : top;
                bottom = y;
            }
        }
    }
    EXPECT_NEAR((top + bottom) / 2.0, 280.0, 8.0) << "the title's letters span " << top << " to " << bottom;
    // One line says why there is no sound.
    int soundLines = 0;
    for (size_t at = 0; (at = run.output.find("ound", at)) != std::string::npos; ++at)
        ++soundLines;
    EXPECT_EQ(soundLines, 1) << run.output;
}

TEST(ScreenRun, TheAskedScreenOpensOverTheTitleAndTheHudShowsTheSectionsOfItsId)
{
    const TempFolders folders;
    struct Case {
        const char* screen;
        bool topBar;
    };
    // A shop shows the top bar; a notice popup none of the HUD.
    for (const Case& c : {Case{"InGamePurchaseBirdRefillScreen", true}, Case{"NoAdvertsAvailable", false}}) {
        const std::filesystem::path shot = folders.Root() / (std::string(c.screen) + ".png");
        const GameRun run =
            RunGame(folders, std::string("--screen ") + c.screen + " --frames 120 --screenshot \"" + shot.string() + "\"");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("Screen: ") + c.screen), std::string::npos) << run.output;
        Kelvane::Tools::Image image;
        ASSERT_TRUE(ReadScreenshot(shot, image));
        EXPECT_EQ(ShowsTheTopBar(image), c.topBar) << c.screen;
        // The gold and lives numbers, drawn where their labels stand right of the icons.
        for (const uint32_t x : {258u, 578u})
            EXPECT_EQ(WhitePixelsAround(image, x, 58) > 20, c.topBar) << c.screen << ": the number at " << x << ",58";
    }
}

} // namespace

TEST(LevelRun, AfterAShotThePauseMenusHomeAsksThroughTheQuitPopupAndItsQuitEndsTheLevelAsAQuit)
{
    // Frame 355 is a second before the recorded Quit: the popup stands over the paused level.
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "quit.png";
    const GameRun popup = RunGame(folders, "--level 1 --seed 7 --touches \"" + kQuitScript + "\" --frames 355 --screenshot \"" +
                                               shot.string() + "\"");
    ASSERT_EQ(popup.status, 0) << popup.output;
    EXPECT_NE(popup.output.find("Screen: QuitLevelScreen"), std::string::npos) << popup.output;
    Kelvane::Tools::Image image;
    ASSERT_TRUE(ReadScreenshot(shot, image));
    ExpectPanelRim(image, 580, {75u, 565u}, 30u);
    EXPECT_GT(DarkPixels(image, 378, 200, 440), 300) << "no title";
    EXPECT_GT(DarkPixels(image, 610, 130, 510), 300) << "no life at stake";
    EXPECT_GT(DarkPixels(image, 698, 230, 410), 150) << "no label on the play-on button";
    EXPECT_GT(DarkPixels(image, 805, 260, 380), 80) << "no label on the quit button";
    // The breaking heart, posed cracked in the plain heart's place: its placeholder disc is
    // pink on the panel's cream.
    const uint8_t* heart = image.At(320, 490);
    EXPECT_TRUE(heart[0] > 180 && heart[0] > heart[2] + 30) << "no heart";

    // The whole script: the recorded quit after a shot.
    const TempFolders again;
    const GameRun run = RunGame(again, "--level 1 --seed 7 --touches \"" + kQuitScript + "\"");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.resultLines, 1) << run.output;
    EXPECT_EQ(run.result, RecordedOutcome(kQuitScript));
}

TEST(ScreenRun, TheNewsPopupOpensByNameWithItsTitleFrameAndCloseButton)
{
    const TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "news.png";
    const GameRun run = RunGame(folders, "--screen NewsScreen --frames 120 --screenshot \"" + shot.string() + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Screen: NewsScreen"), std::string::npos) << run.output;
    Kelvane::Tools::Image image;
    ASSERT_TRUE(ReadScreenshot(shot, image));
    ExpectPanelRim(image, 500, {50u, 590u}, 20u);
    EXPECT_GT(DarkPixels(image, 245, 250, 390), 80) << "no title";
    EXPECT_GT(DarkPixels(image, 833, 280, 360), 40) << "no label on the close button";
    EXPECT_EQ(DarkPixels(image, 500, 150, 490), 0) << "the feed's frame is empty: no advert draws in it";
}

// The road line a recorded evening ends with, kept beside its script as "<script>.outcome".
std::string RecordedRoad(const std::string& _script)
{
    return "road result: " + RecordedOutcome(_script).substr(std::string("level result: ").size());
}

// A new player's evening offline, from the title over the map through several levels: the
// script replays to the same profile, seeded level by level.
TEST(RoadRun, ARecordedEveningFromTheTitleEndsOnTheSameProfile)
{
    struct Road {
        const char* script;
        int levels;
        std::vector<std::string> outcomes;
    };
    const Road roads[] = {
        {"runs/road_levels_1_3_won_seed7.touches", 3, {"won", "won", "won"}},
        {"runs/road_lost_declined_then_next_seed7.touches", 2, {"lost", "won"}},
    };
    for (const Road& road : roads) {
        const std::string script = KELVANE_TESTDATA + std::string(road.script);
        const TempFolders folders;
        const GameRun run = RunGame(folders, "--seed 7 --levels " + std::to_string(road.levels) +
                                                 " --frames 20000 --touches \"" + script + "\"");
        ASSERT_EQ(run.status, 0) << run.output;
        // Each level's result, in order, then the road's line.
        std::vector<std::string> outcomes;
        for (size_t at = 0; (at = run.output.find("level result: ", at)) != std::string::npos; ++at) {
            const size_t start = at + std::string("level result: ").size();
            outcomes.push_back(run.output.substr(start, run.output.find(' ', start) - start));
        }
        EXPECT_EQ(outcomes, road.outcomes) << road.script << "\n" << run.output;
        // Every picture and card the evening shows is in a loaded pack, a retried level's intro card too.
        EXPECT_EQ(run.output.find("is not loaded"), std::string::npos) << road.script << "\n" << run.output;
        const size_t line = run.output.find("road result: ");
        ASSERT_NE(line, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("road result: ", line + 1), std::string::npos) << "one road line";
        EXPECT_EQ(run.output.substr(line, run.output.find('\n', line) - line), RecordedRoad(script)) << road.script;
    }
}
