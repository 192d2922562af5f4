/*
 * Tests the layout checker from the outside: small builders put JSON together, the fixture writes
 * it to a temporary folder, and the tests compare the lines CheckFile returns. The calls a test
 * makes first decide which rules run: without bound names or sources no widget is reported as
 * unbound, and without fonts nothing is measured. Expected texts are mostly parts of a finding,
 * while the exact number of findings catches extra ones.
 */
#include "tools/layoutcheck/LayoutCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Kelvane::Fizzgrove::LayoutCheck;

namespace {

class LayoutCheckTest : public testing::Test {
protected:
    // The process id keeps test programs that run at the same time out of each other's folders;
    // tests in one process reuse the name one after the other.
    LayoutCheckTest() : m_folder(std::filesystem::temp_directory_path() / ("layoutcheck_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
    }
    ~LayoutCheckTest() override { std::filesystem::remove_all(m_folder); }

    // The temporary stream closes at the end of its statement, so the text is written before the
    // path is handed out. A name used again overwrites the earlier file, and a subfolder in the
    // name must already exist.
    std::string Write(const char* _name, const std::string& _text)
    {
        const std::filesystem::path path = m_folder / _name;
        std::ofstream(path) << _text;
        return path.string();
    }

    std::filesystem::path m_folder;
};

// A dialog with every string member the records need.
std::string Dialog(const std::string& _id, const std::string& _extra)
{
    // The comma comes only with extra members, since JSON allows none before the closing brace.
    return R"({"id": ")" + _id + R"(", "weburl": "")" + (_extra.empty() ? "" : ", " + _extra) + "}";
}

// An empty _face leaves the button without one.
std::string Button(const std::string& _id, const std::string& _face)
{
    return R"({"id": ")" + _id + R"(", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": ")" + _face +
           R"("})";
}

} // namespace

TEST_F(LayoutCheckTest, CleanLayoutPasses)
{
    const std::string path = Write("screen_ok.json", R"({"id": "s", "dialogs": [)" +
                                                         Dialog("main", R"("buttons": [)" + Button("play", "") + "]") +
                                                         "]}");
    // No fonts are loaded, so the button without picture or caption is not a finding here.
    LayoutCheck check;
    check.AddBoundName("main");
    check.AddBoundName("play");
    EXPECT_TRUE(check.CheckFile(path).empty());
}

TEST_F(LayoutCheckTest, ReportsEveryKindOfFinding)
{
    // The two faces wear each other through "inner" and "back". The dialog with nothing but a
    // "weburl" is the fifth, so its place reads dialogs[4].
    const std::string path = Write(
        "screen_bad.json",
        R"({"id": "s", "dialogs": [)" +
            Dialog("main", R"("colour": 3, "buttons": [)" + Button("play", "face_a") + "," + Button("quit", "") +
                               R"(], "imageFileIcons": [{"id": "pic", "fileName": "../secret.png"}])") +
            "," + Dialog("face_a", R"("composite": true, "buttons": [)" + Button("inner", "face_b") + "]") + "," +
            Dialog("face_b", R"("composite": true, "buttons": [)" + Button("back", "face_a") + "]") + "," +
            R"({"id": "web", "isWebView": true, "weburl": "file:///etc/passwd"},)" + R"({"weburl": ""}]})");
    LayoutCheck check;
    check.AddBoundName("main");
    check.AddBoundName("play");
    check.AddBoundName("web");
    const std::vector<std::string> findings = check.CheckFile(path);
    auto has = [&](const std::string& _text) {
        for (const std::string& line : findings) {
            if (line.find(_text) != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has("Missing JSON Key: id. Expected JSON string (in dialogs[4])"));
    EXPECT_TRUE(has("unknown key dialogs[0].colour"));
    EXPECT_TRUE(has("button \"quit\" is bound by no screen"));
    EXPECT_FALSE(has("\"inner\" is bound")); // buttons of faces are not screens' business
    EXPECT_TRUE(has("icon \"pic\" names the file \"../secret\""));
    EXPECT_TRUE(has("composite face \"face_a\" names itself through button \"back\""));
    EXPECT_TRUE(has("\"web\" opens \"file:///etc/passwd\""));
    // Six findings are named above. The seventh is "face_b", which the walk that starts there
    // finds naming itself through "inner".
    EXPECT_EQ(findings.size(), 7u) << testing::PrintToString(findings);
}

TEST_F(LayoutCheckTest, SourcesNameTheBoundWidgets)
{
    std::filesystem::create_directories(m_folder / "src");
    // The character literal holds a double quote. If that opened a string, the scan would take the
    // code up to the next quote as a literal and miss "main", and the dialog would be reported as
    // well.
    Write("src/Menu.cpp", "auto* b = FindWidget(\"play\", false); char q = '\"'; const char* s = \"main\";\n");
    const std::string path = Write("screen_menu.json", R"({"id": "s", "dialogs": [)" +
                                                           Dialog("main", R"("buttons": [)" + Button("play", "") +
                                                                              "," + Button("help", "") + "]") +
                                                           "]}");
    LayoutCheck check;
    check.AddSources((m_folder / "src").string());
    const std::vector<std::string> findings = check.CheckFile(path);
    // Only "help" is left: "play" and "main" come from the source text, with no AddBoundName call.
    ASSERT_EQ(findings.size(), 1u) << testing::PrintToString(findings);
    EXPECT_NE(findings[0].find("button \"help\" is bound by no screen"), std::string::npos);
    // A missing file comes back as its single finding, not as an exception.
    EXPECT_EQ(check.CheckFile((m_folder / "none.json").string()),
              std::vector<std::string>{(m_folder / "none.json").string() + ": cannot be read"});
}

namespace {

// A fonts file of one font, 0x00000001: "0" sets a line 20 high; "A" is 20 wide, "i" 5.
const char* const kFonts = R"({"fonts": [{"name": 1, "pages": [], "kerningPairs": [], "characters": [
    {"id": 48, "height": 24, "yOffset": 4, "xAdvance": 12},
    {"id": 65, "height": 24, "yOffset": 4, "xAdvance": 20},
    {"id": 105, "height": 24, "yOffset": 4, "xAdvance": 5}]}]})";

// halign is empty, which centres the text on _x. The default _font is the one font kFonts holds.
std::string Label(const std::string& _id, const std::string& _text, int _x, int _y, int _font = 1)
{
    return R"({"id": ")" + _id + R"(", "text": ")" + _text + R"(", "font": )" + std::to_string(_font) +
           R"(, "halign": "", "x": )" + std::to_string(_x) + R"(, "y": )" + std::to_string(_y) +
           R"(, "colorA": 255, "colorR": 0, "colorG": 0, "colorB": 0})";
}

// _x and _y are the centre. An _image of 0 means no picture; the cases use 7 for a button that has
// one.
std::string SizedButton(const std::string& _id, int _x, int _y, int _width, int _height, uint32_t _image)
{
    return R"({"id": ")" + _id + R"(", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "", "upImage": )" +
           std::to_string(_image) + R"(, "x": )" + std::to_string(_x) + R"(, "y": )" + std::to_string(_y) +
           R"(, "preferredWidth": )" + std::to_string(_width) + R"(, "preferredHeight": )" + std::to_string(_height) +
           "}";
}

} // namespace

// Each case is one dialog "main" with its own buttons and labels. One checker serves them all, as
// CheckFile keeps nothing between files.
TEST_F(LayoutCheckTest, TextsMustFitTheirButtonOrTheWidthAndButtonsMustShowSomething)
{
    LayoutCheck check;
    std::string error;
    // The failed load comes first, so the good one after it also shows that the same checker can
    // still be given fonts.
    ASSERT_FALSE(check.AddFonts((m_folder / "none.json").string(), error));
    EXPECT_NE(error.find("none.json"), std::string::npos) << error;
    ASSERT_TRUE(check.AddFonts(Write("fonts.json", kFonts), error)) << error;

    struct Case {
        const char* name;
        std::string buttons;
        std::string labels;
        std::vector<std::string> findings; // each a part of one finding, in order
    };
    const Case cases[] = {
        {"a caption inside its button", SizedButton("ok", 320, 100, 100, 40, 7), Label("caption", "AAAA", 320, 100), {}},
        {"a caption 10 px wider than its button", SizedButton("ok", 320, 100, 90, 40, 7),
         Label("caption", "AAAAA", 320, 100),
         {"text label \"caption\" (\"AAAAA\", 100 x 20 px in font 0x00000001) overflows button \"ok\" by 5 px"}},
        {"a caption taller than its button", SizedButton("ok", 320, 100, 200, 16, 7), Label("caption", "A", 320, 100),
         {"text label \"caption\" (\"A\", 20 x 20 px in font 0x00000001) is taller than button \"ok\" by 4 px"}},
        {"a text past the right edge", "", Label("title", "AAAAAAAAAA", 560, 40),
         {"text label \"title\" (\"AAAAAAAAAA\", 200 x 20 px in font 0x00000001) overflows the layout's width by 20 px"}},
        {"two texts of one button running together", SizedButton("ok", 320, 100, 200, 40, 7),
         Label("amount", "AA", 300, 100) + "," + Label("free", "AA", 330, 100),
         {"text labels \"amount\" and \"free\" overlap by 10 px"}},
        {"a button with no picture, face or caption", SizedButton("blank", 100, 100, 50, 50, 0), "",
         {"button \"blank\" shows nothing"}},
        {"a caption makes a plain button", SizedButton("plain", 100, 100, 50, 50, 0), Label("caption", "i", 100, 100),
         {}},
        {"a font that is not baked", "", Label("title", "A", 320, 40, 99), {"uses font 0x00000063, which is not baked"}},
    };
    for (const Case& c : cases) {
        const std::string path = Write("screen_look.json", R"({"id": "s", "dialogs": [)" +
                                                               Dialog("main", R"("buttons": [)" + c.buttons +
                                                                                  R"(], "textLabels": [)" + c.labels + "]") +
                                                               "]}");
        const std::vector<std::string> findings = check.CheckFile(path);
        // A different count must stop the test, as the loop below uses one index for both lists.
        ASSERT_EQ(findings.size(), c.findings.size()) << c.name << ": " << testing::PrintToString(findings);
        for (size_t i = 0; i < findings.size(); ++i) {
            // rfind with position 0 matches only at the start, so the finding has to begin with
            // the file's path.
            EXPECT_EQ(findings[i].rfind(path + ": ", 0), 0u) << c.name << ": " << findings[i];
            EXPECT_NE(findings[i].find(c.findings[i]), std::string::npos) << c.name << ": " << findings[i];
        }
    }
}

TEST_F(LayoutCheckTest, ATutorialPageNeedsItsOkButtonInMain)
{
    // The smallest page that passes: one dialog "main" holding the button, with no names bound and
    // no fonts loaded.
    const std::string withOk = R"({"id": "t", "dialogs": [)" +
                               Dialog("main", R"("buttons": [)" + Button("ok_button", "") + "]") + "]}";
    // The button exists here, but in the dialog "other", so a search that ignored the dialog would
    // let it pass. The same text is checked under two names below, which shows that the file name
    // alone turns the rule on.
    const std::string okOutsideMain = R"({"id": "t", "dialogs": [)" + Dialog("main", "") + "," +
                                      Dialog("other", R"("buttons": [)" + Button("ok_button", "") + "]") + "]}";
    LayoutCheck check;
    EXPECT_TRUE(check.CheckFile(Write("tutorial_1.json", withOk)).empty());
    const std::vector<std::string> findings = check.CheckFile(Write("tutorial_2.json", okOutsideMain));
    ASSERT_EQ(findings.size(), 1u) << testing::PrintToString(findings);
    EXPECT_NE(findings[0].find("without the button \"ok_button\""), std::string::npos);
    EXPECT_TRUE(check.CheckFile(Write("screen_plain.json", okOutsideMain)).empty()) << "only tutorial pages need it";
}
