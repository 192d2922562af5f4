/*
 * Checks text labels at two levels: size, placement and vertex data computed from hand-registered
 * fonts, and pixels read back after real headless drawing. The plain fixture registers two fonts
 * whose metrics are small round numbers, so expected values can be worked out by hand. The
 * rendering fixture adds a GL view, a temporary bundle with an all-white font page, and a draw
 * queue that must be current while nodes render. Labels hang under one root node, which the
 * rendering tests draw as a whole. SetUp order matters there: view, fonts, folders, asset scale,
 * pack, then queue.
 */
#include "source/gui/TextLabel.h"

#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontIds.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/Node.h"
#include "tools/content/PackWriter.h"
#include "tools/content/TextureBlobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Colour;
using Engine::Font;
using Engine::SharedPtr;
using Engine::String;
using Engine::Vec2;
using Engine::Testing::ReadPixel;

constexpr uint32_t kWideFont = 1;  // '0' 20 high at y offset 2; a-d advance 10, 8 x 16 at y offset 4
constexpr uint32_t kSmallFont = 2; // '0' 10 high at y offset 1; a-d advance 6, 4 x 8 at (1, 2)
constexpr uint32_t kPageRegion = 0x7001;
constexpr uint32_t kPageTexture = 0x7000;

// White text on a black frame.
const Colour kBackdrop(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
const Colour kInk(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));

// The '0' is registered apart from the letters because the expected label heights follow from it:
// a label is lines * '0' height - '0' offset high, so one line of the wide font gives 20 - 2 = 18.
// Glyphs share the page origin (0, 0), which is enough because the tests' page has the same colour
// everywhere.
void RegisterFont(uint32_t _id, int32_t _zeroHeight, int32_t _zeroOffset, int32_t _advance, int32_t _width,
                  int32_t _height, int32_t _xOffset, int32_t _yOffset)
{
    Font* font = new Font(kPageRegion);
    font->AddGlyph('0', 0, 0, _width, _zeroHeight, 0, _zeroOffset, _advance);
    // Only the codes of a to d are added, so any other letter in a test string counts as missing
    // from the font.
    for (int32_t c = 'a'; c <= 'd'; ++c)
        font->AddGlyph(c, 0, 0, _width, _height, _xOffset, _yOffset, _advance);
    Engine::GetFontMap().Insert(_id, font);
}

class TextLabels : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFont(kWideFont, 20, 2, 10, 8, 16, 0, 4);
        RegisterFont(kSmallFont, 10, 1, 6, 4, 8, 1, 2);
    }
    void TearDown() override
    {
        // The font map and the localization instance are global, so both are dropped here;
        // otherwise one test's fonts or loaded language would still be there in the next.
        Engine::DestroyFontMap();
        Engine::Localization::DestroyInstance();
    }

    // Held by the tree's rule: the label lives while the test holds it.
    TextLabel* Make(const char* _text, int32_t _alignment, uint32_t _font = kWideFont)
    {
        TextLabel* label = new TextLabel("label", _text, _font, _alignment);
        m_labels.Push(label);
        return label;
    }

    Engine::Node m_root;
    struct Holder {
        void Push(TextLabel* _label) { m_root.AddChild(_label); }
        Engine::Node m_root;
    } m_labels;
};

// The width is 2 * 10 = 20, so the left edge lies at 100 - 10 = 90 when centred, at 100 when left
// aligned and at 100 - 20 = 80 when right aligned. Elements 3 and 7 of the world transform hold
// the x and y translation. Vertical placement is the same for the three alignments.
TEST_F(TextLabels, AlignsOnTheAnchorAndCentresVertically)
{
    const struct {
        int32_t alignment;
        float x;
    } cases[] = {{TextLabel::kCentre, 90}, {TextLabel::kLeft, 100}, {TextLabel::kRight, 80}};
    for (const auto& c : cases) {
        TextLabel* label = Make("ab", c.alignment);
        label->SetPosition(Vec2(100, 100));
        EXPECT_EQ(label->GetSize().x, 20);
        EXPECT_EQ(label->GetSize().y, 18);
        EXPECT_EQ(label->GetWorldTransform()[3], c.x) << c.alignment;
        EXPECT_EQ(label->GetWorldTransform()[7], 89) << "100 - 18 / 2 - 2";
    }
}

// The scaled size, 40 x 36, decides the placement: x is 100 - 40 / 2 = 80. In y the '0' offset of
// 2 is taken off unscaled, 100 - 36 / 2 - 2 = 80; scaling it too would give 78.
TEST_F(TextLabels, ScaleCountsInThePlacement)
{
    TextLabel* label = Make("ab", TextLabel::kCentre);
    label->SetPosition(Vec2(100, 100));
    label->SetScale(2.0f);
    EXPECT_EQ(label->GetScaledSize().x, 40);
    EXPECT_EQ(label->GetScaledSize().y, 36);
    EXPECT_EQ(label->GetWorldTransform()[3], 80);
    EXPECT_EQ(label->GetWorldTransform()[7], 80);
}

TEST_F(TextLabels, MultiLineAndMissingCharacters)
{
    TextLabel* label = Make("ab\ncd", TextLabel::kLeft);
    EXPECT_EQ(label->GetSize().x, 20);
    // Two lines measure 2 * 20 - 2 = 38, although the second line's pen moves down by 30, one and
    // a half '0' heights.
    EXPECT_EQ(label->GetSize().y, 38);
    ASSERT_NE(label->GetTextGeometry(), nullptr);
    // Vertices are reserved for the five characters, line break included, 5 * 4 = 20, but only the
    // four visible glyphs are drawn, 4 * 4 = 16.
    EXPECT_EQ(label->GetTextGeometry()->GetVertexCount(), 20u);
    EXPECT_EQ(label->GetTextGeometry()->GetDrawCount(), 16u);
    // Vertex 8 is the first corner of the third drawn glyph, 'c': pen 30 plus the glyph's y offset
    // 4 gives 34.
    EXPECT_EQ(label->GetTextGeometry()->GetPositions()[8].y, 34) << "the second line's pen is at 30";

    // The escapes are the three UTF-8 bytes of one character the font lacks; it drops out of the
    // shown text and adds no width. The literal is split because 'b' is a hex digit and would
    // otherwise be read as part of the last escape.
    TextLabel* gap = Make("a\xE2\x82\xAC" "b", TextLabel::kLeft);
    EXPECT_STREQ(gap->GetShownText().CStr(), "ab");
    EXPECT_EQ(gap->GetSize().x, 20);

    TextLabel* empty = Make("", TextLabel::kLeft);
    EXPECT_EQ(empty->GetTextGeometry(), nullptr);
    EXPECT_EQ(empty->GetShadowGeometry(), nullptr);
    EXPECT_EQ(empty->GetSize().x, 0);
}

TEST_F(TextLabels, UnchangedTextOrFontRebuildsNothing)
{
    TextLabel* label = Make("ab", TextLabel::kLeft);
    // The buffer's address stands for its identity: the same pointer after setting equal text and
    // font means that no new geometry was built. Changing to the small font must then take effect,
    // 2 * 6 = 12 wide.
    const Engine::GlyphBuffer* before = label->GetTextGeometry();
    label->SetText("ab", false);
    label->SetFont(kWideFont);
    EXPECT_EQ(label->GetTextGeometry(), before);
    label->SetFont(kSmallFont);
    EXPECT_EQ(label->GetSize().x, 12);
}

TEST_F(TextLabels, AlphaReachesEveryVertexAndFollowsTheDrawAlpha)
{
    TextLabel* label = Make("ab", TextLabel::kLeft);
    label->SetAlpha(0.5f);
    // Half of 255 is 127.5, which is cut to 127 rather than rounded up.
    for (uint32_t i = 0; i < label->GetTextGeometry()->GetVertexCount(); ++i)
        EXPECT_EQ(label->GetTextGeometry()->GetColours()[i].a, 127);
}

TEST_F(TextLabels, UnknownFontShowsNothing)
{
    // No font is registered under 99, so the label has no geometry, and Draw must cope with that.
    TextLabel* label = Make("ab", TextLabel::kLeft, 99);
    EXPECT_EQ(label->GetTextGeometry(), nullptr);
    label->Draw();
}

TEST_F(TextLabels, PrepareRelocalisesFromTheKey)
{
    Engine::Testing::TempFolders folders;
    // The two files pair up by line: "Play Now" is the English text on the first line and "abba"
    // its counterpart on the same line of the other file. They must be in the bundle before
    // LoadLanguage reads them.
    Engine::Testing::TempFolders::Put(folders.Bundle() / "text/en.txt", "Play Now\n");
    Engine::Testing::TempFolders::Put(folders.Bundle() / "text/fr.txt", "abba\n");
    Engine::Localization::LoadLanguage(3);
    TextLabel* label = Make("Play Now", TextLabel::kLeft, kSmallFont);
    label->SetPosition(Vec2(5, 50));
    label->SetShadowOffset(Vec2(1, 1));
    label->Prepare();
    EXPECT_STREQ(label->GetText().CStr(), "abba");
    EXPECT_EQ(label->GetFontId(), kSmallFont) << "a registered font chosen by id stays";
    // The new text is measured again, 4 * 6 = 24 wide, while the left aligned label stays at x 5.
    EXPECT_EQ(label->GetSize().x, 24);
    EXPECT_EQ(label->GetWorldTransform()[3], 5);
}

// Labels drawn headless over black with a page that is white everywhere: every
// glyph box the layout made shows white, the space around it black.
class RenderedTextLabels : public TextLabels {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown, so
        // TearDown may only do what works after a partial SetUp.
        ASSERT_NE(Engine::Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
        TextLabels::SetUp();
        // After the view, which points the bundle at the shaders.
        m_folders = std::make_unique<Engine::Testing::TempFolders>();
        Tools::Image page(32, 32, 4);
        std::fill(page.pixels.begin(), page.pixels.end(), uint8_t(255));
        Tools::RegionRecord region;
        region.textureId = kPageTexture;
        region.sourceWidth = region.width = 32;
        region.sourceHeight = region.height = 32;
        Tools::PackWriter writer;
        writer.AddBlob(kPageTexture, Tools::kTextureTag, Tools::MakeTexturePayload(page));
        writer.AddBlob(kPageRegion, Tools::kRegionTag, Tools::MakeRegionPayload(region));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(writer.Build(bytes, error)) << error;
        // The scale has to be chosen before the name is built, because the pack is found under its
        // base name plus "_x" and the current scale.
        Engine::AssetManager::ChooseAssetScale(640);
        const std::string name = "page_x" + std::to_string(Engine::AssetManager::GetAssetScale()) + ".pack";
        Engine::Testing::TempFolders::Put(m_folders->Bundle() / name, std::string(bytes.begin(), bytes.end()));
        m_app.GetAssetManager().LoadPackfile("page");
        // Stops here if the pack did not load; otherwise the pixel checks would fail later with no
        // hint of the cause.
        ASSERT_NE(m_app.GetAssetManager().GetAsset(kPageRegion), nullptr);
        Engine::DrawCallQueue::SetCurrent(&m_queue);
    }
    void TearDown() override
    {
        // The global pointer must be cleared while m_queue still exists, since the fixture's
        // members are destroyed only after TearDown.
        Engine::DrawCallQueue::SetCurrent(nullptr);
        TextLabels::TearDown();
    }

    // Render only fills the queue; Flush issues the calls, so pixels can be read only after this
    // returns. The scratch data is reset last, once the queued calls are done with it.
    void DrawFrame()
    {
        Engine::Platform::SetClearColour(kBackdrop);
        Engine::Platform::BeginFrame();
        Engine::Platform::Clear(true, false);
        m_labels.m_root.Render();
        m_queue.Flush();
        Engine::DrawCall::ResetScratch();
    }

    // Every drawn glyph box of the label, in screen pixels, is white inside and
    // black just left of it and just below it.
    void ExpectGlyphBoxes(const TextLabel& _label, uint32_t _glyphs)
    {
        const Engine::GlyphBuffer* geometry = _label.GetTextGeometry();
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->GetDrawCount(), _glyphs * 4);
        const Vec2* screen = geometry->GetScreenPositions();
        for (uint32_t q = 0; q < _glyphs; ++q) {
            const int x0 = int(screen[4 * q].x);
            const int y0 = int(screen[4 * q].y);
            const int x1 = int(screen[4 * q + 3].x);
            const int y1 = int(screen[4 * q + 3].y);
            ASSERT_GT(x1 - x0, 1);
            EXPECT_EQ(ReadPixel(x0, y0), kInk) << "glyph " << q;
            EXPECT_EQ(ReadPixel(x1 - 1, y1 - 1), kInk) << "glyph " << q;
            EXPECT_EQ(ReadPixel((x0 + x1) / 2, (y0 + y1) / 2), kInk) << "glyph " << q;
            EXPECT_EQ(ReadPixel(x0 - 1, y0), kBackdrop) << "glyph " << q;
            EXPECT_EQ(ReadPixel(x0, y1), kBackdrop) << "glyph " << q;
        }
    }

    // Held by pointer so that SetUp can create it after the view; a plain member would be
    // constructed before SetUp runs.
    std::unique_ptr<Engine::Testing::TempFolders> m_folders;
    Engine::Testing::WindowlessApplication m_app{Engine::String("labels")};
    Engine::DrawCallQueue m_queue;
};

TEST_F(RenderedTextLabels, GlyphBoxesLandWhereTheLayoutPutThem)
{
    TextLabel* label = Make("ab\nba", TextLabel::kCentre, kSmallFont);
    label->SetPosition(Vec2(32, 24));
    DrawFrame();
    ExpectGlyphBoxes(*label, 4);
    // Centred: 12 wide at x 26; two lines 19 high, 24 - 9.5 - 1 = 13.5.
    const Vec2* screen = label->GetTextGeometry()->GetScreenPositions();
    // The pen starts at 26 and the glyph's x offset is 1, giving 27. In y, 13.5 + 2 = 15.5 lands
    // on the whole pixel 15.
    EXPECT_EQ(screen[0].x, 27);
    EXPECT_EQ(screen[0].y, 15);
    EXPECT_EQ(screen[8].y, 30) << "the second line 15 lower";
    // The 'a' covers x 27 to 30 and the 'b' starts at 33, so 32 lies in the gap.
    EXPECT_EQ(ReadPixel(32, 20), kBackdrop) << "between a and b";
}

// The text never changes here, so the screen positions must follow the transform alone. The
// repeated frame shows that placement does not add up from frame to frame; the last step moves
// only the root, and the label's x becomes its own 10 plus the parent's 5 further right.
TEST_F(RenderedTextLabels, ALabelIsPlacedAgainWhenItOrItsParentMoves)
{
    TextLabel* label = Make("ab", TextLabel::kLeft, kSmallFont);
    label->SetPosition(Vec2(10, 24));
    DrawFrame();
    const float x = label->GetTextGeometry()->GetScreenPositions()[0].x;
    DrawFrame();
    EXPECT_EQ(label->GetTextGeometry()->GetScreenPositions()[0].x, x) << "drawn again where it was";
    label->SetPosition(Vec2(20, 24));
    DrawFrame();
    EXPECT_EQ(label->GetTextGeometry()->GetScreenPositions()[0].x, x + 10);
    ExpectGlyphBoxes(*label, 2);
    m_labels.m_root.SetPosition(Vec2(5, 0));
    DrawFrame();
    EXPECT_EQ(label->GetTextGeometry()->GetScreenPositions()[0].x, x + 15) << "its parent moved";
    ExpectGlyphBoxes(*label, 2);
}

TEST_F(RenderedTextLabels, ScaledRightAlignedTextWithShadow)
{
    TextLabel* label = Make("abc", TextLabel::kRight, kSmallFont);
    label->SetScale(2.0f);
    label->SetPosition(Vec2(60, 20));
    label->SetShadowOffset(Vec2(0, 10));
    DrawFrame();
    ExpectGlyphBoxes(*label, 3);
    const Vec2* screen = label->GetTextGeometry()->GetScreenPositions();
    // The text is 3 * 6 * 2 = 36 wide and ends at 60, and the glyph's x offset of 1 doubles to 2,
    // so the first box starts at 26.
    EXPECT_EQ(screen[0].x, 60 - 36 + 2);
    EXPECT_EQ(screen[3].x - screen[0].x, 8) << "glyphs twice as wide";
    // The glyph boxes cover y 14 to 30. The shadow offset scales with the label, 10 * 2 = 20, so
    // the copy covers 34 to 50: y 30 just below the text stays black, as ExpectGlyphBoxes needs,
    // and y 40 is inside the copy.
    EXPECT_EQ(ReadPixel(int(screen[0].x) + 1, int(screen[3].y) + 10), kInk) << "the shadow copy, 10 lower";
}

TEST_F(RenderedTextLabels, PageIsFoundByItsOwnIdOnly)
{
    Font font(kPageRegion);
    Engine::Object* page = font.GetPageRegion(m_app.GetAssetManager());
    EXPECT_EQ(page, m_app.GetAssetManager().GetAsset(kPageRegion));
    EXPECT_EQ(font.GetPageRegion(m_app.GetAssetManager()), page);
    EXPECT_EQ(font.GetCachedPage(), page);
    // This id is one below the page texture's, so a lookup that settled for the nearest higher id
    // would return that texture; only an exact match may count.
    Font unloaded(kPageTexture - 1);
    EXPECT_EQ(unloaded.GetPageRegion(m_app.GetAssetManager()), nullptr) << "not the next loaded asset";
}

TEST_F(RenderedTextLabels, BakedFontDrawsItsGlyphsInk)
{
    const std::filesystem::path baked(KELVANE_BAKED_ASSETS);
    std::filesystem::create_directories(m_folders->Bundle() / "locale/EN");
    std::filesystem::copy_file(baked / "fonts_EN.json", m_folders->Bundle() / "fonts_EN.json");
    // The copied pack is the x2 one, so this test depends on the asset scale chosen in SetUp being
    // 2. The folder is created first because copy_file does not create it.
    std::filesystem::copy_file(baked / "locale/EN/fonts_EN_x2.pack", m_folders->Bundle() / "locale/EN/fonts_EN_x2.pack");
    ASSERT_TRUE(Engine::LoadFonts(Engine::GetFontMap(), "fonts_EN.json"));
    m_app.GetAssetManager().LoadPackfile("locale/EN/fonts_EN");

    TextLabel* label = Make("0", TextLabel::kCentre, Engine::GetENFontAssetId(2));
    label->SetPosition(Vec2(32, 24));
    DrawFrame();
    const Vec2* box = label->GetTextGeometry()->GetScreenPositions();
    int inked = 0;
    for (int y = int(box[0].y); y < int(box[3].y); ++y) {
        // Ink is white on black, so the red channel alone tells how far a pixel is covered;
        // counting above 128 leaves out the faint edges.
        for (int x = int(box[0].x); x < int(box[3].x); ++x)
            inked += ReadPixel(x, y).r > 128;
    }
    EXPECT_GT(inked, 20) << "the digit's strokes";
    EXPECT_EQ(ReadPixel(int(box[0].x + box[3].x) / 2, int(box[0].y + box[3].y) / 2), kBackdrop) << "the hole of the 0";
    EXPECT_EQ(ReadPixel(0, 0), kBackdrop);
}

} // namespace
} // namespace Kelvane::Fizzgrove
