/*
 * Feeds small JSON literals to the layout records' ReadJson and compares the resulting fields,
 * error texts and lookups with expected values. Parsed owns both the tree and the LayoutReader,
 * and Read fills a new record from that reader's root scope, so whatever went wrong while reading
 * can still be asked of the reader afterwards. The loading test goes through LoadLayoutFile on
 * files it writes to a temporary bundle folder, and the last test calls the web address and icon
 * path rules directly, without JSON.
 */
#include "source/gui/loading/LayoutFile.h"
#include "source/gui/loading/LayoutRules.h"
#include "source/gui/loading/Types.h"

#include "engine/IO/tests/TempFolders.h"
#include "engine/Serialisation/JsonText.h"
#include "engine/Serialisation/JsonValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::JsonValue;
using Kelvane::Engine::String;

namespace {

// Root() hands the reader a raw pointer to the tree, so a Parsed has to stay alive for as long as
// a scope taken from it is in use.
struct Parsed {
    explicit Parsed(const char* _text)
    {
        // The parser's own message is streamed into the failure, so a slip in a test literal shows
        // up as such and not just as a wrong field.
        String error;
        tree.reset(Kelvane::Engine::ParseJsonText(_text, std::strlen(_text), error));
        EXPECT_NE(tree, nullptr) << error.CStr();
    }
    LayoutReader::Scope Root() { return reader.Root(tree.get()); }

    std::unique_ptr<JsonValue> tree;
    LayoutReader reader;
};

// Starts from a default-constructed T, so a test that expects 0 for an absent key also proves that
// reading overwrites the constructor's value.
template <typename T>
T Read(Parsed& _parsed)
{
    T record;
    record.ReadJson(_parsed.Root());
    return record;
}

} // namespace

TEST(GUILayoutRecords, AbsentNumbersReadZeroNotTheConstructedDefaults)
{
    Parsed json(R"({"id": "bg", "image_src": "", "NumTileRows": 3})");
    const GUIImage image = Read<GUIImage>(json);
    EXPECT_EQ(image.scaleX, 0.0f);
    EXPECT_EQ(image.scaleY, 0.0f);
    EXPECT_FALSE(image.IsTiled()); // rows without columns: one image
    EXPECT_EQ(json.reader.GetErrorCount(), 0u);

    Parsed label(R"({"id": "t", "halign": "", "text": "k", "colorR": 300, "colorG": 2.9, "colorB": true})");
    const GUITextLabel text = Read<GUITextLabel>(label);
    EXPECT_EQ(text.colorA, 0);
    // An oversized channel keeps its low 8 bits (300 - 256 = 44), a fraction is cut off (2.9 gives
    // 2) and true counts as 1. None of these is rejected.
    EXPECT_EQ(text.colorR, 44);
    EXPECT_EQ(text.colorG, 2);
    EXPECT_EQ(text.colorB, 1);
    EXPECT_EQ(GUITextLabel().colorA, 255); // constructed in code: opaque
}

TEST(GUILayoutRecords, NumbersAndFlagsAcceptTheirNeighbourTypes)
{
    // The string keys are present though empty, because an absent string can count as an error and
    // this test ends by expecting none.
    Parsed json(R"({"id": "b", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "",
                    "x": 12, "y": true, "upImage": 7.9, "buttonUpIsStretchy": "yes", "buttonDownIsStretchy": 2,
                    "soundType": false})");
    const GUIButton button = Read<GUIButton>(json);
    EXPECT_EQ(button.x, 12.0f);
    EXPECT_EQ(button.y, 1.0f);
    EXPECT_EQ(button.upImage, 7);
    EXPECT_TRUE(button.buttonUpIsStretchy);
    EXPECT_TRUE(button.buttonDownIsStretchy);
    EXPECT_EQ(button.soundType, 0);
    EXPECT_EQ(json.reader.GetErrorCount(), 0u);

    // Texture ids above the signed range keep their 32 bits.
    Parsed id(R"({"id": "i", "image_src": "", "source": 3413000082})");
    EXPECT_EQ(Read<GUIImage>(id).source, 3413000082u);
}

TEST(GUILayoutRecords, MissingStringsAndMistypedNumbersAreReportedWithTheirPlace)
{
    // The dialog is complete, so both errors come from its image: x has the wrong type and id is
    // absent. The mistyped x still leaves a usable 0 and its message quotes what was found; the
    // absent id has nothing to quote. The place is spelled from member names and array indices.
    Parsed json(R"({"id": "s", "dialogs": [{"id": "d", "weburl": "", "images": [{"x": "left", "image_src": ""}]}]})");
    GUIScene scene = Read<GUIScene>(json);
    ASSERT_EQ(scene.dialogs.size(), 1u);
    ASSERT_EQ(scene.dialogs[0].images.size(), 1u);
    EXPECT_EQ(scene.dialogs[0].images[0].x, 0.0f);
    const auto& errors = json.reader.GetErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Missing JSON Key: x. Expected JSON number. Got \"x\":\"left\" (in dialogs[0].images[0])");
    EXPECT_EQ(errors[1], "Missing JSON Key: id. Expected JSON string (in dialogs[0].images[0])");
}

// Every tile is a widget, so the grid a layout asks for is bounded; a negative
// count once wrapped to a grid of 65,529 columns.
TEST(GUILayoutRecords, TileGridsAreBoundedAndNeverNegative)
{
    // Each row is spliced into an otherwise complete image; a null error asks for a clean read. 64
    // x 64 is 4096, the largest grid accepted. A count out of range zeroes only itself, so 4 and
    // -7 give 4 and 0. For 4 x 2000 each count is in range but the product 8000 is not, and both
    // become 0. 0 x 60000 has no tiles, so it passes with its columns kept.
    const struct {
        const char* counts;
        uint16_t rows, columns;
        const char* error;
    } cases[] = {
        {R"("NumTileRows": 64, "NumTileColumns": 64)", 64, 64, nullptr},
        {R"("NumTileRows": 4, "NumTileColumns": -7)", 4, 0, "Expected JSON count from 0 to 65535. Got"},
        {R"("NumTileRows": 65536, "NumTileColumns": 1)", 0, 1, "Expected JSON count from 0 to 65535. Got"},
        {R"("NumTileRows": 4, "NumTileColumns": 2000)", 0, 0, "at most 4096 tiles, not 8000"},
        {R"("NumTileRows": 0, "NumTileColumns": 60000)", 0, 60000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        Parsed json((std::string(R"({"id": "bg", "image_src": "", )") + c.counts + "}").c_str());
        const GUIImage image = Read<GUIImage>(json);
        EXPECT_EQ(image.NumTileRows, c.rows);
        EXPECT_EQ(image.NumTileColumns, c.columns);
        if (!c.error) {
            EXPECT_EQ(json.reader.GetErrorCount(), 0u);
            continue;
        }
        // Must stop here on a mismatch, since the next line indexes the first error. The table
        // holds only a fragment of the message, hence find and not equality.
        ASSERT_EQ(json.reader.GetErrorCount(), 1u);
        EXPECT_NE(json.reader.GetErrors()[0].find(c.error), std::string::npos) << json.reader.GetErrors()[0];
    }
}

TEST(GUILayoutRecords, LanguageFilter)
{
    struct Case {
        const char* json;
        const char* language;
        bool visible;
    };
    // With isinclude true the list names the languages that see the item, with false those that do
    // not. An absent flag reads false and an absent list is empty, so an empty object excludes
    // nobody, while isinclude true without a list admits nobody.
    const Case cases[] = {
        {R"({})", "jp", true},
        {R"({"isinclude": true, "lan": [{"lan": "jp"}]})", "jp", true},
        {R"({"isinclude": true, "lan": [{"lan": "jp"}]})", "en", false},
        {R"({"isinclude": false, "lan": [{"lan": "jp"}, {"lan": "kr"}]})", "kr", false},
        {R"({"isinclude": false, "lan": [{"lan": "jp"}]})", "en", true},
        {R"({"isinclude": true})", "en", false},
        {R"({"isinclude": true, "lan": [{"lan": "JP"}]})", "jp", false}, // byte for byte
    };
    for (const Case& c : cases) {
        Parsed json(c.json);
        EXPECT_EQ(Read<GUIListLanguage>(json).IsVisibleFor(c.language), c.visible) << c.json << " " << c.language;
    }
}

TEST(GUILayoutRecords, IconFileNamesOldAndNew)
{
    struct Case {
        const char* json;
        const char* dir;
        const char* file;
        const char* ext;
    };
    // Without ver, or with ver 1, fileName is split: dir runs up to and including the last slash
    // or backslash, and ext starts at the last dot, so a\b/c.d\gift.x.png gives a\b/c.d\, gift.x
    // and .png. With ver 2 the three parts are read from their own keys. The doubled backslashes
    // are JSON escapes in the first column and C++ escapes in the second.
    const Case cases[] = {
        {R"({"id": "i", "fileName": "icons/gift.png"})", "icons/", "gift", ".png"},
        {R"({"id": "i", "ver": 1, "fileName": "gift.png"})", "", "gift", ".png"},
        {R"({"id": "i", "fileName": "icons/gift"})", "icons/", "gift", ""},
        {R"({"id": "i", "fileName": "a\\b/c.d\\gift.x.png"})", "a\\b/c.d\\", "gift.x", ".png"},
        {R"({"id": "i", "ver": 2, "file": "f", "dir": "d/", "ext": ".webp"})", "d/", "f", ".webp"},
    };
    for (const Case& c : cases) {
        Parsed json(c.json);
        const GUIImageFileIcon icon = Read<GUIImageFileIcon>(json);
        EXPECT_STREQ(icon.dir.CStr(), c.dir) << c.json;
        EXPECT_STREQ(icon.file.CStr(), c.file) << c.json;
        EXPECT_STREQ(icon.ext.CStr(), c.ext) << c.json;
        // The old form has no file, dir or ext and the new one no fileName; neither absence may be
        // reported.
        EXPECT_EQ(json.reader.GetErrorCount(), 0u) << c.json;
    }
}

TEST(GUILayoutRecords, FindDialogTakesTheFirstOfAnId)
{
    // The two dialogs share an id and differ only in x, so x tells which one was returned.
    Parsed json(R"({"id": "s", "dialogs": [{"id": "a", "weburl": "", "x": 1}, {"id": "a", "weburl": "", "x": 2}]})");
    GUIScene scene = Read<GUIScene>(json);
    ASSERT_NE(scene.FindDialog("a"), nullptr);
    EXPECT_EQ(scene.FindDialog("a")->x, 1.0f);
    EXPECT_EQ(scene.FindDialog("b"), nullptr);
    EXPECT_EQ(scene.dialogs[0].scrollaxis, 0); // absent: 0, not the constructed 1
}

TEST(GUILayoutFile, ReportsUnreadableFilesAndUnknownMembers)
{
    Kelvane::Engine::Testing::TempFolders folders;
    // This text breaks off after its first key. screen_none.json is never written, which covers
    // the absent file.
    folders.Put(folders.Bundle() / "screen_bad.json", "{\"id\": ");
    folders.Put(folders.Bundle() / "screen_extra.json",
                R"({"id": "s", "colour": 1, "dialogs": [{"id": "d", "weburl": "", "wide": true}]})");
    GUIScene scene;
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadLayoutFile("screen_none.json", scene, errors));
    EXPECT_FALSE(LoadLayoutFile("screen_bad.json", scene, errors));
    // Both failed loads left their message in the same vector, so LoadLayoutFile appends to errors
    // and does not replace them.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "screen_none.json: cannot be read");
    // rfind with position 0 is a "starts with" check; the rest of the message is left open.
    EXPECT_EQ(errors[1].rfind("screen_bad.json: not valid JSON", 0), 0u);

    std::vector<std::string> unread;
    errors.clear();
    // Unknown members do not fail the load. They are listed only for a caller that passes the last
    // argument.
    EXPECT_TRUE(LoadLayoutFile("screen_extra.json", scene, errors, &unread));
    EXPECT_EQ(unread, (std::vector<std::string>{"colour", "dialogs[0].wide"}));
    EXPECT_STREQ(scene.dialogs[0].id.CStr(), "d");

    // Loaded again it reads alike; changed, it is read again, faults and all.
    GUIScene again;
    unread.clear();
    EXPECT_TRUE(LoadLayoutFile("screen_extra.json", again, errors, &unread));
    EXPECT_EQ(unread, (std::vector<std::string>{"colour", "dialogs[0].wide"}));
    ASSERT_EQ(again.dialogs.size(), 1u);
    folders.Put(folders.Bundle() / "screen_extra.json", R"({"id": "s", "dialogs": [{"id": "e", "weburl": ""}]})");
    GUIScene changed;
    EXPECT_TRUE(LoadLayoutFile("screen_extra.json", changed, errors, &unread));
    // unread still held two paths before this load, so the call has to empty the list itself,
    // unlike errors.
    EXPECT_TRUE(unread.empty());
    EXPECT_STREQ(changed.dialogs[0].id.CStr(), "e");
    folders.Put(folders.Bundle() / "screen_extra.json", "{\"id\": ");
    // An earlier good load under the same name must not stand in for a file that no longer parses.
    EXPECT_FALSE(LoadLayoutFile("screen_extra.json", changed, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().rfind("screen_extra.json: not valid JSON", 0), 0u);
}

TEST(GUILayoutRules, WebAddressesAndIconFiles)
{
    EXPECT_TRUE(IsOpenableWebUrl("https://example.org/help"));
    EXPECT_TRUE(IsOpenableWebUrl("HTTP://example.org"));
    for (const char* url : {"", "http://", "file:///etc/passwd", "javascript:alert(1)", "ftp://x", " https://x"})
        EXPECT_FALSE(IsOpenableWebUrl(url)) << url;

    EXPECT_TRUE(IsSafeIconFile("icons/", "gift"));
    EXPECT_TRUE(IsSafeIconFile("", "gift"));
    // Turned down are parent steps in either part, a rooted folder, a scheme prefix and an empty
    // file name; an empty folder passes above. Only the first row names std::pair: the element
    // type is deduced from it and the bare braces convert to it.
    for (const auto& [dir, file] : {std::pair{"../", "gift"}, {"/etc/", "x"}, {"rom://", "x"}, {"icons/", ""},
                                    {"icons/", "../x"}, {"a/../../", "x"}})
        EXPECT_FALSE(IsSafeIconFile(dir, file)) << dir << file;
}
