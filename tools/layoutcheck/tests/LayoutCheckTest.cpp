#include "tools/layoutcheck/LayoutCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Kelvane::Fizzgrove::LayoutCheck;

namespace {

class LayoutCheckTest : public testing::Test {
protected:
    LayoutCheckTest() : m_folder(std::filesystem::temp_directory_path() / ("layoutcheck_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
    }
    ~LayoutCheckTest() override { std::filesystem::remove_all(m_folder); }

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
    return R"({"id": ")" + _id + R"(", "weburl": "")" + (_extra.empty() ? "" : ", " + _extra) + "}";
}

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
    LayoutCheck check;
    check.AddBoundName("main");
    check.AddBoundName("play");
    EXPECT_TRUE(check.CheckFile(path).empty());
}

TEST_F(LayoutCheckTest, ReportsEveryKindOfFinding)
{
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
    EXPECT_EQ(findings.size(), 7u) << testing::PrintToString(findings);
}

TEST_F(LayoutCheckTest, SourcesNameTheBoundWidgets)
{
    std::filesystem::create_directories(m_folder / "src");
    Write("src/Menu.cpp", "auto* b = FindWidget(\"play\", false); char q = '\"'; const char* s = \"main\";\n");
    const std::string path = Write("screen_menu.json", R"({"id": "s", "dialogs": [)" +
                                                           Dialog("main", R"("buttons": [)" + Button("play", "") +
                                                                              "," + Button("help", "") + "]") +
                                                           "]}");
    LayoutCheck check;
    check.AddSources((m_folder / "src").string());
    const std::vector<std::string> findings = check.CheckFile(path);
    ASSERT_EQ(findings.size(), 1u) << testing::PrintToString(findings);
    EXPECT_NE(findings[0].find("button \"help\" is bound by no screen"), std::string::npos);
    EXPECT_EQ(check.CheckFile((m_folder / "none.json").string()),
              std::vector<std::string>{(m_folder / "none.json").string() + ": cannot be read"});
}
