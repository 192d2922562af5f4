/*
 * Touch scripts are tested from text to delivery. Parse and Load turn lines into events and
 * collect a message for each line they cannot read, keeping the good ones. DeliverDue is then
 * called with a frame number and a time in milliseconds, and hands over the events that have come
 * due, in file order. A wait line holds back what follows until NoteLogLine has been given a
 * matching text. The delivery tests record line numbers, which show both what was delivered and in
 * which order.
 */
#include "platform/host/TouchScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace Kelvane::Host {
namespace {

TEST(TouchScript, ParsesFramesMillisecondsPhasesAndPositions)
{
    std::vector<std::string> errors;
    const TouchScript script = TouchScript::Parse("# a drag\n"
                                                  "\n"
                                                  "10f began 0 240 400\r\n"
                                                  "  250ms\tmoved 9 -3.5 1e3\n"
                                                  "0f ended 0 0 0\n"
                                                  "   # indented comment\n"
                                                  "18446744073709551615f cancelled 1 1.25 2\n"
                                                  "40ms back",
                                                  "drag.touches", errors);
    EXPECT_TRUE(errors.empty());
    const std::vector<TouchScriptEvent>& events = script.GetEvents();
    ASSERT_EQ(events.size(), 5u);

    EXPECT_TRUE(events[0].inFrames);
    EXPECT_EQ(events[0].at, 10u);
    EXPECT_EQ(events[0].phase, TouchPhase::Began);
    EXPECT_EQ(events[0].finger, 0);
    EXPECT_EQ(events[0].x, 240.0f);
    EXPECT_EQ(events[0].y, 400.0f);
    EXPECT_EQ(events[0].line, 3);

    EXPECT_FALSE(events[1].inFrames);
    EXPECT_EQ(events[1].at, 250u);
    EXPECT_EQ(events[1].phase, TouchPhase::Moved);
    EXPECT_EQ(events[1].finger, 9);
    EXPECT_EQ(events[1].x, -3.5f);
    EXPECT_EQ(events[1].y, 1000.0f);

    EXPECT_EQ(events[2].phase, TouchPhase::Ended);
    EXPECT_EQ(events[3].phase, TouchPhase::Cancelled);
    // The largest 64-bit value is still a valid frame number; one that needs more bits is refused,
    // as the malformed cases show.
    EXPECT_EQ(events[3].at, UINT64_MAX);
    EXPECT_EQ(events[3].line, 7);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(events[size_t(i)].back) << i;

    // The back key, read back as it is written.
    EXPECT_TRUE(events[4].back);
    EXPECT_FALSE(events[4].inFrames);
    EXPECT_EQ(events[4].at, 40u);
    EXPECT_EQ(TouchScript::Format(events[4]), "40ms back");
}

TEST(TouchScript, MalformedLinesAreReportedWithFileAndLineAndSkipped)
{
    struct Case
    {
        const char* line;
        const char* problem; // part of the expected message
    };
    // The number of fields is checked before their contents, except that a line of two fields
    // ending in back is read as the back key. So "soon back" is faulted for its time, while "back"
    // alone and "10f back 0" have the wrong number of fields. Phases are case-sensitive, fingers
    // run from 0 to 9, and positions must be finite.
    const Case cases[] = {
        {"10f began 0 240", "expected 5 fields"},
        {"10f began 0 240 400 7", "expected 5 fields"},
        {"10 began 0 1 1", "time '10'"},
        {"f began 0 1 1", "time 'f'"},
        {"-1f began 0 1 1", "time '-1f'"},
        {"10s began 0 1 1", "time '10s'"},
        {"99999999999999999999f began 0 1 1", "time '99999999999999999999f'"},
        {"10f pressed 0 1 1", "phase 'pressed'"},
        {"10f Began 0 1 1", "phase 'Began'"},
        {"10f began 10 1 1", "finger '10'"},
        {"10f began -1 1 1", "finger '-1'"},
        {"10f began x 1 1", "finger 'x'"},
        {"10f began 0 1,5 1", "position '1,5 1'"},
        {"10f began 0 1 nan", "position '1 nan'"},
        {"10f began 0 inf 1", "position 'inf 1'"},
        {"10f began 0 1 2px", "position '1 2px'"},
        {"wait", "a wait needs the text"},
        {"10f back 0", "expected 5 fields"},
        {"back", "expected 5 fields"},
        {"soon back", "time 'soon'"},
        {"  wait \t ", "a wait needs the text"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> errors;
        const std::string text = std::string("1f began 0 1 1\n") + c.line + "\n2f ended 0 1 1\n";
        const TouchScript script = TouchScript::Parse(text, "taps.touches", errors);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0].rfind("taps.touches:2: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("skipped"), std::string::npos) << errors[0];
        ASSERT_EQ(script.GetEvents().size(), 2u) << "the good lines around it stay: " << c.line;
        EXPECT_EQ(script.GetEvents()[1].line, 3);
    }
}

TEST(TouchScript, LongMalformedLinesAreQuotedShort)
{
    std::vector<std::string> errors;
    // A single word of 10,000 characters must not be copied whole into the message, which has to
    // stay under 200.
    TouchScript::Parse(std::string(10'000, 'z'), "noise", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_LT(errors[0].size(), 200u);
}

TEST(TouchScript, LoadsFilesAndNamesAMissingOne)
{
    // The process id in the name keeps test programs running at the same time from using each
    // other's file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-host-touch-script-test.touches");
    {
        // The inner block closes the stream, which writes out its buffer before Load opens the
        // file.
        std::ofstream file(path);
        file << "3f began 2 10 20\nbad line\n";
    }
    std::vector<std::string> errors;
    const TouchScript script = TouchScript::Load(path.string(), errors);
    // Removed before the checks, so a failing ASSERT leaves nothing behind. The same path then
    // serves as the missing file.
    std::filesystem::remove(path);
    ASSERT_EQ(script.GetEvents().size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(path.string() + ":2: ", 0), 0u) << errors[0];

    errors.clear();
    const TouchScript missing = TouchScript::Load(path.string(), errors);
    EXPECT_TRUE(missing.GetEvents().empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path.string()), std::string::npos);
}

TEST(TouchScript, DeliversEventsOnceInFileOrderWhenDue)
{
    std::vector<std::string> errors;
    TouchScript script = TouchScript::Parse("2f began 0 1 1\n"
                                            "50ms moved 0 2 2\n"
                                            "1f moved 0 3 3\n" // earlier than the line before: right after it
                                            "4f ended 0 4 4\n",
                                            "order", errors);
    std::vector<int> delivered;
    auto deliver = [&delivered](const TouchScriptEvent& _event) { delivered.push_back(_event.line); };

    script.DeliverDue(1, 16.7, deliver);
    EXPECT_TRUE(delivered.empty());
    script.DeliverDue(2, 33.3, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1}));
    script.DeliverDue(3, 50.0, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3}));
    // The same frame and time again must not repeat anything already delivered.
    script.DeliverDue(3, 50.0, deliver);
    EXPECT_EQ(delivered.size(), 3u);
    EXPECT_FALSE(script.IsFinished());
    // Frame 4 itself was never passed in. An event is due at its frame or any later one, so
    // skipped frames lose nothing.
    script.DeliverDue(9, 150.0, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(script.IsFinished());
}

TEST(TouchScript, AWaitHoldsTheLinesAfterItUntilALineLoggedSinceTheTouchBeforeIt)
{
    std::vector<std::string> errors;
    TouchScript script = TouchScript::Parse("1f began 0 1 1\n"
                                            "wait  Screen: Map screen \n"
                                            "2f ended 0 2 2\n"
                                            "20ms began 0 3 3\n"
                                            "wait Title\n"
                                            "0f ended 0 4 4\n"
                                            "18446744073709551615f began 0 5 5\n",
                                            "waits", errors);
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(script.GetEvents().size(), 7u);
    EXPECT_EQ(script.GetEvents()[1].waitFor, "Screen: Map screen"); // inner spaces kept, the ends trimmed
    EXPECT_EQ(TouchScript::Format(script.GetEvents()[1]), "wait Screen: Map screen");
    std::vector<int> delivered;
    auto deliver = [&delivered](const TouchScriptEvent& _event) { delivered.push_back(_event.line); };

    script.NoteLogLine("INFO: Screen: Map screen"); // before the touch ahead of the wait: not heard
    script.DeliverDue(1, 16.7, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1}));
    script.DeliverDue(30, 500.0, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1})) << "waits however late";
    script.NoteLogLine("Screen: Map");
    script.DeliverDue(31, 516.7, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1})) << "a line without the whole text";
    // The text may stand anywhere within the logged line. Noting it delivers nothing by itself;
    // the next DeliverDue ends the wait.
    script.NoteLogLine("opened Screen: Map screen at last");
    script.DeliverDue(40, 666.7, deliver); // times now count from frame 40
    EXPECT_EQ(delivered, (std::vector<int>{1}));
    script.DeliverDue(41, 683.3, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1}));
    script.DeliverDue(42, 700.0, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1, 3, 4}));
    script.NoteLogLine("Title");
    script.DeliverDue(43, 716.7, deliver);
    EXPECT_EQ(delivered, (std::vector<int>{1, 3, 4, 6}));
    // The wait ended at frame 43, and adding the largest 64-bit number to that would wrap round to
    // 42, long past by frame 1000. The event must stay pending instead of firing early.
    script.DeliverDue(1000, 16666.7, deliver);
    EXPECT_FALSE(script.IsFinished()) << "the last frame there is, counted from the wait";
}

} // namespace
} // namespace Kelvane::Host
