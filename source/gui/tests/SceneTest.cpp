/*
 * These tests turn layout JSON into scenes and check the widget tree, the screen that loads and
 * unloads such a scene, and the scale arithmetic that fits it to a device. Text goes through
 * ReadLayoutText into a GUIScene, and Scene::Build takes that over and creates the widgets. Screen
 * tests write the JSON into a temporary bundle and then drive the transition callbacks and Update
 * by hand, because the layout appears during an update and not at construction. Language tables
 * and the screen's build condition are static state, so the tests that change them put them back
 * at the end.
 */
#include "source/gui/Button.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/LayoutScale.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/gui/WebView.h"
#include "source/gui/loading/LayoutFile.h"

#include "engine/IO/tests/TempFolders.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::SharedPtr;
using Kelvane::Engine::String;

namespace {

// Each dialog here covers one building rule: a tiled image, a button with a composite face, a face
// that names itself, a language filter, a scrollable dialog with and without an axis and size, and
// a web view with a local file address. Several tests share this text and find dialogs by id, so a
// new dialog or button changes the widget counts they expect.
const char* kLayout = R"({
  "id": "sample",
  "dialogs": [
    {"id": "main", "weburl": "", "x": 100,
     "images": [{"id": "tile", "image_src": "", "x": 20, "y": 30, "preferredWidth": 10, "preferredHeight": 5,
                 "NumTileRows": 2, "NumTileColumns": 3, "scaleX": 1, "scaleY": 1}],
     "buttons": [{"id": "fancy", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "face",
                  "x": 300, "y": 400},
                 {"id": "loop", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "selfish"}]},
    {"id": "face", "weburl": "", "composite": true,
     "images": [{"id": "face_bg", "image_src": "", "x": 100, "y": 40, "preferredWidth": 200, "preferredHeight": 80}]},
    {"id": "selfish", "weburl": "", "composite": true,
     "buttons": [{"id": "again", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "selfish"}]},
    {"id": "japan_only", "weburl": "", "listlanguages": {"isinclude": true, "lan": [{"lan": "jp"}]}},
    {"id": "list", "weburl": "", "scrollable": true, "scrollaxis": 1, "scrolly": 100, "scrollwidth": 300,
     "scrollheight": 400},
    {"id": "flat", "weburl": "", "scrollable": true},
    {"id": "web", "weburl": "file:///etc/passwd", "isWebView": true, "webX": 5, "webY": 6, "webWidth": 7, "webHeight": 8}
  ]})";

// The scene takes over the parsed layout, and tests can still read it through GetLayout. The
// SharedPtr holds the new scene for the length of the test.
SharedPtr<Scene> BuildSample()
{
    auto layout = std::make_unique<GUIScene>();
    std::vector<std::string> errors;
    EXPECT_TRUE(ReadLayoutText(kLayout, std::strlen(kLayout), "sample", *layout, errors)) << errors[0];
    return SharedPtr<Scene>(Scene::Build(std::move(layout)));
}

} // namespace

TEST(Scene, BuildsTheExpectedTree)
{
    SharedPtr<Scene> scene = BuildSample();
    EXPECT_STREQ(scene->GetName().CStr(), "sample");
    ASSERT_EQ(scene->GetWidgetCount(), 4u); // main, list, flat, web: faces and the filtered dialog are left out
    EXPECT_EQ(scene->FindWidget("face"), nullptr);
    EXPECT_EQ(scene->FindWidget("japan_only"), nullptr);
    EXPECT_EQ(scene->FindWidget("no_such_widget"), nullptr);

    auto* main = static_cast<Dialog*>(scene->FindWidget("main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetTransform(), nullptr); // a plain dialog is not moved
    ASSERT_EQ(main->GetWidgetCount(), 8u);    // six tiles, then two buttons
    // Two rows of three columns, each tile 10 by 5, starting at (20, 30): columns advance first,
    // then the row. The dialog's own x of 100 is not added to the tile positions.
    const float expected[6][2] = {{20, 30}, {30, 30}, {40, 30}, {20, 35}, {30, 35}, {40, 35}};
    for (uint32_t i = 0; i < 6; ++i) {
        Widget* tile = main->GetWidgetAt(i);
        EXPECT_STREQ(tile->GetName().CStr(), "tile");
        EXPECT_EQ(tile->GetTransform()->GetPosition().x, expected[i][0]);
        EXPECT_EQ(tile->GetTransform()->GetPosition().y, expected[i][1]);
        EXPECT_NE(tile->GetIntroAnimator(), nullptr);
    }
    // A button's composite face is searched by the button's own FindWidget, so face_bg is found
    // although "face" is no widget of the scene.
    auto* fancy = static_cast<Button*>(main->FindWidget("fancy"));
    ASSERT_NE(fancy->GetFace(), nullptr);
    EXPECT_NE(fancy->FindWidget("face_bg"), nullptr);
    // face_bg is 200 wide and placed at x 100, yet the left edge is expected at -100, half its
    // width left of the button's origin.
    EXPECT_EQ(fancy->GetContentRect().minX, -100.0f);
    EXPECT_EQ(scene->GetLayout().FindDialog("main")->images[0].finalX, 20.0f);

    // "list" gives an axis and a scroll size, and becomes a pane placed at its scrolly of 100.
    // "flat" only says scrollable, and stays a dialog that does not scroll.
    EXPECT_TRUE(Kelvane::Engine::IsInstanceOf<ScrollPane>(scene->FindWidget("list")));
    EXPECT_EQ(scene->FindWidget("list")->GetTransform()->GetPosition().y, 100.0f);
    EXPECT_FALSE(Kelvane::Engine::IsInstanceOf<ScrollPane>(scene->FindWidget("flat")));
    auto* web = static_cast<WebView*>(scene->FindWidget("web"));
    EXPECT_TRUE(web->GetUrl().IsEmpty()); // only http and https open
}

// The face "selfish" holds a button that asks for "selfish" again, which would build without end.
// The first use, on "loop", is allowed, and the nested one gets no face.
TEST(Scene, SelfNamingFaceIsRefusedAndCreateDialogBuildsOnDemand)
{
    SharedPtr<Scene> scene = BuildSample();
    auto* main = static_cast<Dialog*>(scene->FindWidget("main"));
    auto* loop = static_cast<Button*>(main->FindWidget("loop"));
    ASSERT_NE(loop->GetFace(), nullptr);
    auto* again = static_cast<Button*>(loop->FindWidget("again"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetFace(), nullptr); // the cycle ends in an image button

    // CreateDialog hands back a new dialog that the caller must hold. It also builds what Build
    // left out: a composite, and a dialog filtered out by language. Only an unknown id gives null.
    SharedPtr<Dialog> face(scene->CreateDialog("face"));
    ASSERT_NE(face.Get(), nullptr);
    EXPECT_NE(face->FindWidget("face_bg"), nullptr);
    SharedPtr<Dialog> filtered(scene->CreateDialog("japan_only"));
    EXPECT_NE(filtered.Get(), nullptr);
    EXPECT_EQ(scene->CreateDialog("nothing"), nullptr);
}

TEST(Scene, BuildsTextLabelsAndIconsAfterTheOtherWidgets)
{
    Kelvane::Engine::Testing::TempFolders folders;
    // Four bytes are enough because the test looks only at which path is chosen; the picture is
    // not expected to decode.
    folders.Put(folders.Bundle() / "icons/wp/gift.webp", "RIFF");
    // The JSON lists the images last, yet they come first among the widgets, so the order depends
    // on the kind of widget and not on the place in the file. The red of 300 lies above the byte
    // range and must not make the read fail.
    const char* layoutText = R"({"id": "texts", "dialogs": [{"id": "d", "weburl": "",
      "textLabels": [{"id": "title", "text": "no such key", "halign": "right", "colorA": 255, "colorR": 300,
                      "x": 40, "y": 50}],
      "imageFileIcons": [{"id": "gift", "ver": 2, "dir": "icons/", "file": "gift", "ext": ".png",
                          "x": 5, "y": 6, "preferredWidth": 20, "preferredHeight": 10, "scaleX": 2, "scaleY": 2},
                         {"id": "plain", "ver": 2, "dir": "icons/", "file": "star", "ext": ""},
                         {"id": "escape", "ver": 2, "dir": "../", "file": "secret", "ext": ""}],
      "images": [{"id": "back", "image_src": ""}]}]})";
    auto layout = std::make_unique<GUIScene>();
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadLayoutText(layoutText, std::strlen(layoutText), "texts", *layout, errors)) << errors[0];
    SharedPtr<Scene> scene(Scene::Build(std::move(layout)));
    auto* dialog = static_cast<Dialog*>(scene->FindWidget("d"));
    ASSERT_EQ(dialog->GetWidgetCount(), 5u);
    EXPECT_STREQ(dialog->GetWidgetAt(0)->GetName().CStr(), "back"); // images first, then labels, then icons

    auto* title = static_cast<TextLabel*>(dialog->GetWidgetAt(1));
    ASSERT_TRUE(Kelvane::Engine::IsInstanceOf<TextLabel>(title));
    EXPECT_STREQ(title->GetText().CStr(), "no such key"); // an unknown key shows itself
    // The label is found by its id, not by its current text, so the id still works after the text
    // has changed.
    dialog->SetLabelText("title", "Play");
    EXPECT_STREQ(title->GetText().CStr(), "Play");
    dialog->SetLabelText("gift", "not a label"); // logged, ignored

    // The layout asks for gift.png, but the bundle holds a copy under wp/, so the icon switches to
    // that path and reports WebP.
    auto* gift = static_cast<ImageFileIcon*>(dialog->FindWidget("gift"));
    ASSERT_TRUE(Kelvane::Engine::IsInstanceOf<ImageFileIcon>(gift));
    EXPECT_STREQ(gift->GetPath().CStr(), "icons/wp/gift.webp");
    EXPECT_TRUE(gift->IsWebP());
    EXPECT_EQ(gift->GetTransform()->GetPosition().x, 5.0f);
    EXPECT_EQ(gift->GetTransform()->GetScale().x, 2.0f);
    EXPECT_EQ(gift->GetContentRect().maxX, 0.0f); // icons never count in a dialog's content
    // Without a WebP copy the icon keeps the plain path, and an empty extension becomes ".png".
    auto* plain = static_cast<ImageFileIcon*>(dialog->FindWidget("plain"));
    EXPECT_STREQ(plain->GetPath().CStr(), "icons/star.png");
    EXPECT_FALSE(plain->IsWebP());
    // A directory that climbs out of the bundle with "../" leaves the icon with an empty path; the
    // widget itself is still built.
    EXPECT_TRUE(static_cast<ImageFileIcon*>(dialog->FindWidget("escape"))->GetPath().IsEmpty());
}

// The bundle writes pictures under images/ into a folder per scale; layouts name them without it,
// as the PNG (its WebP copy under "wp/") or as the WebP itself.
TEST(Scene, IconsUnderImagesAreFoundInTheirScaleFolder)
{
    Kelvane::Engine::Testing::TempFolders folders;
    folders.Put(folders.Bundle() / "images/x4/pics/wp/named.webp", "RIFF");
    folders.Put(folders.Bundle() / "images/x4/pics/wp/copy.webp", "RIFF");
    const char* layoutText = R"({"id": "icons", "dialogs": [{"id": "d", "weburl": "",
      "imageFileIcons": [{"id": "named", "ver": 1, "fileName": "images/pics/wp/named.webp"},
                         {"id": "copy", "ver": 1, "fileName": "images/pics/copy.png"},
                         {"id": "missing", "ver": 1, "fileName": "images/pics/wp/missing.webp"}]}]})";
    auto layout = std::make_unique<GUIScene>();
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadLayoutText(layoutText, std::strlen(layoutText), "icons", *layout, errors)) << errors[0];
    SharedPtr<Scene> scene(Scene::Build(std::move(layout)));
    auto* dialog = static_cast<Dialog*>(scene->FindWidget("d"));
    // "named" gives the WebP itself and only gains the x4 folder. "copy" gives the PNG and is
    // moved to the WebP beside it. "missing" has no file at all, so it keeps the folder from the
    // layout and only changes its extension to .png.
    const struct {
        const char* icon;
        const char* path;
        bool webP;
    } cases[] = {
        {"named", "images/x4/pics/wp/named.webp", true},
        {"copy", "images/x4/pics/wp/copy.webp", true},
        {"missing", "images/pics/wp/missing.png", false},
    };
    for (const auto& c : cases) {
        auto* icon = static_cast<ImageFileIcon*>(dialog->FindWidget(c.icon));
        ASSERT_NE(icon, nullptr) << c.icon;
        EXPECT_STREQ(icon->GetPath().CStr(), c.path) << c.icon;
        EXPECT_EQ(icon->IsWebP(), c.webP) << c.icon;
    }
}

// A label must keep the key from the layout, not just the translated words: once "Play Now" has
// become "Jouer", the French text could not be looked up in another language.
TEST(Scene, TextLabelsKeepTheirKeyForTheNextLanguage)
{
    Kelvane::Engine::Testing::TempFolders folders;
    // A translation is matched to the English table by line, so both files need their entries in
    // the same order.
    folders.Put(folders.Bundle() / "text/en.txt", "Play Now\n");
    folders.Put(folders.Bundle() / "text/fr.txt", "Jouer\n");
    // The language is loaded before the scene is built, so the label starts out in French.
    Kelvane::Engine::Localization::LoadLanguage(3);
    const char* layoutText = R"({"id": "texts", "dialogs": [{"id": "d", "weburl": "",
      "textLabels": [{"id": "play", "text": "Play Now", "font": 77, "halign": "left", "x": 40, "y": 50}]}]})";
    auto layout = std::make_unique<GUIScene>();
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadLayoutText(layoutText, std::strlen(layoutText), "texts", *layout, errors)) << errors[0];
    SharedPtr<Scene> scene(Scene::Build(std::move(layout)));
    auto* play = static_cast<TextLabel*>(static_cast<Dialog*>(scene->FindWidget("d"))->FindWidget("play"));
    ASSERT_NE(play, nullptr);
    EXPECT_STREQ(play->GetText().CStr(), "Jouer");
    EXPECT_EQ(play->GetFontId(), 77u);

    Kelvane::Engine::Localization::LoadLanguage(0);
    // PrepareTree runs after the language change and before the text is read again; the same label
    // object must then show the English line.
    scene->PrepareTree();
    EXPECT_STREQ(play->GetText().CStr(), "Play Now");
    // Drops the tables read from the temporary bundle, so that later tests do not inherit them.
    Kelvane::Engine::Localization::DestroyInstance();
}

namespace {

// A screen that counts its layout callbacks and keeps the last frame time, so tests can tell a
// callback that came once from one that came on each update.
class CountingScreen : public GUIScreen {
public:
    CountingScreen() : GUIScreen("screen_counting.json", 1, 0, 640.0f, 960.0f, 1.0f, 0.0f, 0.0f)
    {
        // Keeps the screen from asking for an opening sound, which these tests have no use for.
        SetOpenSound(kSoundNone);
    }
    // The layout may be absent, in which case play is null. Otherwise play is borrowed from the
    // layout and holds only until that layout is unloaded; each load sets it afresh.
    void OnLayoutLoaded() override
    {
        ++loaded;
        play = GetLayout() ? static_cast<Dialog*>(GetLayout()->FindWidget("main")) : nullptr;
    }
    void OnLayoutUnloaded() override { ++unloaded; }
    void OnFirstShow() override { ++firstShown; }
    void UpdateScreen(uint32_t _frameTime) override { lastFrameTime = _frameTime; }

    int loaded = 0;
    uint32_t lastFrameTime = 0;
    int unloaded = 0;
    int firstShown = 0;
    Dialog* play = nullptr;
};

// Kept at namespace scope so that the build condition can be a lambda without captures, and the
// test can change the answer between updates.
bool s_packReady = false;

} // namespace

TEST(GUIScreen, AsATouchHandlerItSwallowsTwoTouchesAndTakesTheFrame)
{
    SharedPtr<CountingScreen> screen(new CountingScreen());
    // The calls go through the handler interface, as a touch dispatcher would make them, so they
    // prove that the screen overrides these methods and does not merely have similar ones.
    ITouchHandler& handler = *screen.Get();
    const Kelvane::Engine::Vec2 a(1.0f, 2.0f);
    const Kelvane::Engine::Vec2 b(3.0f, 4.0f);
    EXPECT_TRUE(handler.OnTwoTouchBegin(a, b));
    EXPECT_TRUE(handler.OnTwoTouchMove(a, b));
    EXPECT_TRUE(handler.OnTwoTouchEnd(a, b));
    handler.Update(16u);
    EXPECT_EQ(screen->lastFrameTime, 16u);

    // Construction alone requests nothing. The request begins with the transition in and is
    // withdrawn by UnloadLayout, even though no layout was built in between.
    EXPECT_FALSE(screen->IsLayoutRequested());
    screen->OnTransitionInStarted();
    EXPECT_TRUE(screen->IsLayoutRequested());
    screen->UnloadLayout();
    EXPECT_FALSE(screen->IsLayoutRequested());
}

// Follows one screen through two showings. The layout waits for the build condition, is bound
// once, reports its first show on a later update than the one that built it, and goes away when
// the transition out is done. The second showing has to build and bind it again.
TEST(GUIScreen, BuildsWhenAssetsAreReadyAndBindsOncePerShowing)
{
    Kelvane::Engine::Testing::TempFolders folders;
    folders.Put(folders.Bundle() / "screen_counting.json", kLayout);
    GUIScreen::s_canBuildLayout = [] { return s_packReady; };
    SharedPtr<CountingScreen> screen(new CountingScreen());

    screen->OnTransitionInStarted();
    EXPECT_EQ(screen->GetChildCount(), 1u); // the touch manager covers the screen while it slides
    // The condition still answers false, so this update must leave the screen without a layout and
    // keep the request for the next one.
    screen->Update();
    EXPECT_EQ(screen->GetLayout(), nullptr);
    s_packReady = true;
    screen->Update();
    ASSERT_NE(screen->GetLayout(), nullptr);
    EXPECT_EQ(screen->loaded, 1);
    EXPECT_NE(screen->play, nullptr);
    EXPECT_EQ(screen->GetFirstChild(), screen->GetTouchManager()); // behind the widgets once bound
    EXPECT_EQ(screen->firstShown, 0);
    // Two more updates: the first show must be reported once and not again, and the layout must
    // not be bound a second time.
    screen->Update();
    screen->Update();
    EXPECT_EQ(screen->loaded, 1);
    EXPECT_EQ(screen->firstShown, 1);

    screen->OnTransitionOutStarted();
    screen->OnTransitionOutDone();
    EXPECT_EQ(screen->unloaded, 1);
    EXPECT_EQ(screen->GetLayout(), nullptr);
    screen->OnTransitionInStarted();
    screen->Update();
    EXPECT_EQ(screen->loaded, 2);
    // The condition is static and so applies to every screen. Without this reset it would also
    // decide when the screens of later tests may build.
    GUIScreen::s_canBuildLayout = nullptr;
}

TEST(LayoutScales, BothDesignCanvasesFitTheScreenWithCentringMargins)
{
    // Margins are half of what the scaled canvas leaves free. At 640 × 1136 the 640 × 960 design
    // canvas leaves 176, so 88 a side, and the 1040-high tall canvas leaves 96, so 48. At 1536 ×
    // 2048 the height decides the scale: 2048 / 960 is about 2.1333, which makes the canvas about
    // 1365 wide and leaves a margin of 85.
    struct Case {
        float width, height;
        float tall, design;
        int32_t designX, designY, tallX, tallY;
    };
    const Case cases[] = {
        {640.0f, 1136.0f, 1.0f, 1.0f, 0, 88, 0, 48},
        {1536.0f, 2048.0f, 1.969230f, 2.133333f, 85, 0, 138, 0},
        // Back to exactly the design size after a larger screen: scale 1 again.
        {640.0f, 1040.0f, 1.0f, 1.0f, 0, 40, 0, 0},
    };
    // One object serves all cases, so each Compute starts from the results of the case before it,
    // which is what the change flags and the return to scale 1 depend on.
    LayoutScales scales;
    for (const Case& c : cases) {
        scales.Compute(c.width, c.height, 4.0f);
        EXPECT_FLOAT_EQ(scales.tallScale, c.tall) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(scales.designScale, c.design) << c.width << "x" << c.height;
        EXPECT_EQ(scales.designMarginX, c.designX) << c.width << "x" << c.height;
        EXPECT_EQ(scales.designMarginY, c.designY) << c.width << "x" << c.height;
        EXPECT_EQ(scales.tallMarginX, c.tallX) << c.width << "x" << c.height;
        EXPECT_EQ(scales.tallMarginY, c.tallY) << c.width << "x" << c.height;
        // Half of the asset scale of 4 passed to Compute, whatever the screen size.
        EXPECT_EQ(scales.assetScaleHalf, 2.0f);
        EXPECT_TRUE(scales.designChanged && scales.tallChanged);
    }
}

TEST(GUIScreen, LayoutScaleAndOffsets)
{
    EXPECT_FLOAT_EQ(GUIScreen::LayoutScale(640.0f, 1136.0f), 1.0f);
    // The smaller ratio wins: 750 / 640 is 1.171875, while 1334 / 1040 is about 1.28.
    EXPECT_FLOAT_EQ(GUIScreen::LayoutScale(750.0f, 1334.0f), 1.171875f);
    EXPECT_FLOAT_EQ(GUIScreen::LayoutScale(1536.0f, 2048.0f), 1.969230f);
    // The scale is fitted to a height of 1040, but the offset is centred on 960: (1136 − 960) / 2
    // = 88.
    const auto offset = GUIScreen::LayoutOffset(640.0f, 1136.0f);
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 88.0f);
}

// The back key presses what closes the popup: its close before its OK, never a button the player
// cannot see or tap, and nothing on a popup with neither.
TEST(GUIScreen, TheBackKeyPressesTheShownCloseOrOkButton)
{
    // The order of the names is the order of the buttons in the layout. In the first case the OK
    // button stands first and the close button is still pressed, so the choice goes by name and
    // not by position.
    struct Case {
        const char* buttons;   // the buttons of "main", by name
        const char* hidden;    // one of them hidden, or ""
        const char* pressed;   // what the back key presses, or ""
    };
    const Case cases[] = {
        {"ok_button button_close", "", "button_close"},
        {"button_yes button_no", "", "button_no"},
        {"button_update", "", "button_update"},
        {"ok_button button_close", "button_close", "ok_button"},
        {"button_play button_yes", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        std::string buttons;
        std::istringstream names(c.buttons);
        // Splits the names at spaces and writes one button for each, with a comma before all but
        // the first, so that the result is a valid JSON array.
        for (std::string name; names >> name;)
            buttons += std::string(buttons.empty() ? "" : ",") + R"({"id": ")" + name
                       + R"(", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": ""})";
        const std::string layout = R"({"id": "popup", "dialogs": [{"id": "main", "weburl": "", "buttons": [)" + buttons
                                   + "]}]}";
        Kelvane::Engine::Testing::TempFolders folders;
        folders.Put(folders.Bundle() / "screen_counting.json", layout);
        SharedPtr<CountingScreen> screen(new CountingScreen());
        screen->OnTransitionInStarted();
        // With no build condition set, one update is enough to build the layout.
        screen->Update();
        ASSERT_NE(screen->GetLayout(), nullptr);
        std::vector<std::string> pressed;
        // Records each click by name. It is connected to all the buttons, so a wrong or a second
        // press would show up in the comparison too.
        struct Heard : Kelvane::Crosslane_Legacy::SignalListener {
            std::vector<std::string>* pressed = nullptr;
            void On(const String& _name) { pressed->push_back(_name.CStr()); }
        } heard;
        heard.pressed = &pressed;
        // The first stream has been read to its end, so the names are split again from the start.
        std::istringstream again(c.buttons);
        for (std::string name; again >> name;) {
            auto* button = static_cast<Button*>(screen->GetLayout()->FindDescendant(name.c_str()));
            ASSERT_NE(button, nullptr);
            button->m_clickSignal.Connect({&heard, &Heard::On});
            // Hidden only after the layout is built, so the button exists and can be found by
            // name, but must be passed over.
            if (name == c.hidden)
                button->SetVisible(false);
        }
        // HandleBack returns true even when no button is pressed, as in the last case: the popup
        // still takes the key.
        EXPECT_TRUE(screen->HandleBack());
        EXPECT_EQ(pressed, *c.pressed == '\0' ? std::vector<std::string>() : std::vector<std::string>{c.pressed});
        screen->OnTransitionOutStarted();
        screen->OnTransitionOutDone();
    }
}
