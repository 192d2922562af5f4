/*
 * Feeds text lines to ParseSoundRequest and checks the outcome without making any sound or file.
 * Accepted lines are compared field by field; for refused lines only the false result and the
 * presence of a message matter, so the wording of messages can change freely.
 */
#include "tools/sounds/SoundRequest.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kelvane::Tools;

namespace {

// Splits on white space as the tool does with a manifest line, but does not cut off comments at
// '#'.
std::vector<std::string> Words(const std::string& _line)
{
    std::istringstream in(_line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

} // namespace

TEST(SoundRequestParsing, ReadsKindAndSettings)
{
    SoundRequest request;
    std::string error;
    ASSERT_TRUE(ParseSoundRequest(Words("audio/sfx/a.wav noise ms=60 amp=0.25 channels=2 bits=8 seed=7 rate=22050"),
        request, error)) << error;
    EXPECT_EQ(request.path, "audio/sfx/a.wav");
    EXPECT_EQ(request.kind, SoundRequest::Kind::Noise);
    EXPECT_EQ(request.milliseconds, 60u);
    EXPECT_FLOAT_EQ(request.amplitude, 0.25f);
    EXPECT_EQ(request.channels, 2u);
    EXPECT_EQ(request.bits, 8u);
    EXPECT_EQ(request.seed, 7u);
    EXPECT_EQ(request.rate, 22050u);

    // The same object is parsed into again on purpose: it still holds 60 ms from the line above,
    // so finding 300 shows that the defaults are restored.
    ASSERT_TRUE(ParseSoundRequest(Words("m.ogg tone freq=220.5 quality=0.1"), request, error)) << error;
    EXPECT_EQ(request.kind, SoundRequest::Kind::Tone);
    EXPECT_DOUBLE_EQ(request.frequency, 220.5);
    EXPECT_EQ(request.milliseconds, 300u); // default
}

TEST(SoundRequestParsing, ReadsRecipeSettings)
{
    SoundRequest request;
    std::string error;
    // The fractional note checks that notes are read as real numbers, allowing pitches between two
    // keys.
    ASSERT_TRUE(ParseSoundRequest(Words("w.wav jingle notes=72,76.5,79 ms=900"), request, error)) << error;
    EXPECT_EQ(request.kind, SoundRequest::Kind::Jingle);
    EXPECT_EQ(request.notes, (std::vector<double>{72, 76.5, 79}));
    ASSERT_TRUE(ParseSoundRequest(Words("f.wav fall freq=900 to=300"), request, error)) << error;
    EXPECT_EQ(request.kind, SoundRequest::Kind::Fall);
    EXPECT_DOUBLE_EQ(request.to, 300.0);
    EXPECT_FALSE(request.minor);
    // This line has no to=, while the request still holds 300 from the fall above.
    ASSERT_TRUE(ParseSoundRequest(Words("m.ogg music mode=minor"), request, error)) << error;
    EXPECT_TRUE(request.minor);
    EXPECT_DOUBLE_EQ(request.to, 0.0) << "settings of an earlier request do not carry over";
}

TEST(SoundRequestParsing, RefusesBadLines)
{
    // Every line breaks one rule only, so a line that gets accepted points at the check that was
    // lost. to=0 is refused because 0 is the stored mark for a glide end that was not given.
    const char* const lines[] = {
        "a.wav", // no kind
        "a.mp3 tone", // unknown file kind
        "/tmp/a.wav tone", // absolute path
        "../a.wav tone", // leaves the output folder
        "audio/../../a.wav tone",
        "a.wav whistle",
        "a.wav jingle", // no notes
        "a.wav tone notes=60",
        "a.wav jingle notes=60,,64",
        "a.wav jingle notes=60,200",
        "a.wav music mode=dorian",
        "a.wav fall to=0",
        "a.wav tone bits=24",
        "a.wav tone channels=3",
        "a.wav tone ms=0",
        "a.wav tone freq=abc",
        "a.wav tone amp=1.5",
        "a.wav tone volume=1",
        "a.wav tone ms",
    };
    for (const char* line : lines) {
        // A fresh error string for each line means that a message found below was set by this very
        // parse.
        SoundRequest request;
        std::string error;
        EXPECT_FALSE(ParseSoundRequest(Words(line), request, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}
