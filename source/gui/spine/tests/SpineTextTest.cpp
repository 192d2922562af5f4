/*
 * Builds a skeleton with two framed bones and fonts with round metrics, so that stacking, scaling,
 * fading and restyling of SpineText can be checked against numbers worked out by hand. SetUp
 * writes the skeleton file, registers the fonts, loads the SpineObject and wraps its root bone in
 * m_root, from which each test makes its SpineText by bone name. Results are read from the local
 * matrices of the labels and the content node, and from the labels' glyph colours. TearDown
 * releases the widgets before the skeleton they point into.
 */
#include "source/gui/spine/SpineText.h"

#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Font.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/GlyphBuffer.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Localization/Localization.h"
#include "engine/Spine/SpineObject.h"
#include "engine/Spine/tests/SpineFixture.h"
#include "platform/skeletal/Skeletal.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Font;
using Engine::Localization;
using Engine::SharedPtr;
using Engine::SpineObject;
using Engine::String;
using Engine::Vec2;
using Engine::Vec3;

constexpr uint32_t kPageRegion = 0x7101;

// Size 2: '0' 20 high at y offset 0; a to d advance 10, 16 high at 0; e advance 10, 30 high
// reaching 10 above the line, so a line of e is 30 high. Size 1: everything half as high.
void RegisterFont(int32_t _sizeIndex, int32_t _zeroHeight)
{
    // The id is asked of Localization and not fixed here. Returning when it is already known lets
    // a test call this again without inserting a second font.
    const uint32_t id = Localization::GetFontAssetId(_sizeIndex);
    if (Engine::FindFont(id) != nullptr)
        return;
    Font* font = new Font(kPageRegion);
    font->AddGlyph('0', 0, 0, 8, _zeroHeight, 0, 0, 10);
    // Multiplying before dividing keeps the integer heights exact: for size 1, 10 * 4 / 5 is 8,
    // while 4 / 5 on its own would be 0. The e comes out 15 high there, starting 5 above the line.
    for (int32_t c = 'a'; c <= 'd'; ++c)
        font->AddGlyph(c, 0, 0, 8, _zeroHeight * 4 / 5, 0, 0, 10);
    font->AddGlyph('e', 0, 0, 8, _zeroHeight * 3 / 2, 0, -_zeroHeight / 2, 10);
    Engine::GetFontMap().Insert(id, font);
}

// "card": a title bone at (12, 30) framed by a 200 x 80 picture and a note bone framed by a
// 200 x 100 one; "fade" fades the title's slot out over 1 s.
class SpineTextTest : public Engine::Testing::SpineFixture {
protected:
    void SetUp() override
    {
        SpineFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // before its folders are used.
        if (HasFatalFailure())
            return;
        // The atlas region is just 40 x 20. The sizes the text is fitted to are those of the
        // skin's attachments.
        WriteSkeleton(R"({"name": "card",
          "atlas": [{"file": "hero.png", "width": 128, "height": 64,
                     "regions": [{"name": "frame", "x": 0, "y": 0, "width": 40, "height": 20}]}],
          "bones": [{"name": "root"}, {"name": "title", "parent": "root", "x": 12, "y": 30},
                    {"name": "note", "parent": "root", "y": -100}],
          "slots": [{"name": "title", "bone": "title", "attachment": "frame"},
                    {"name": "note", "bone": "note", "attachment": "frame"}],
          "skins": [{"name": "default", "attachments": [
            {"slot": "title", "name": "frame", "width": 200, "height": 80},
            {"slot": "note", "name": "frame", "width": 200, "height": 100}]}],
          "animations": [{"name": "fade", "duration": 1, "timelines": [
            {"kind": "colour", "slot": "title", "keys": [{"time": 0, "colour": [255, 255, 255, 255]},
                                                         {"time": 1, "colour": [255, 255, 255, 0]}]}]}]
        })");
        RegisterFont(2, 20);
        RegisterFont(1, 10);
        m_card = std::make_unique<SpineObject>("spine_assets/card", Vec2(0, 0), 1.0f);
        m_card->Update(0.0f);
        m_root = SharedPtr<SpineWidget>(new SpineWidget(m_card.get(), m_card->FindBone("root")));
    }
    void TearDown() override
    {
        // m_root was built from a raw pointer to the card and one of its bones, so it goes first.
        // The fonts and the localisation follow once the skeleton is gone, and the base fixture
        // comes last.
        m_root = SharedPtr<SpineWidget>();
        m_card.reset();
        Engine::DestroyFontMap();
        Localization::DestroyInstance();
        SpineFixture::TearDown();
    }

    // Both helpers read the local matrix, so a label's position is in the content node's unscaled
    // units and the fitted scale does not show in it.
    static Vec3 Translation(Engine::Node& _node) { return _node.GetLocalMatrix().GetTranslation(); }
    static float Scale(Engine::Node& _node) { return _node.GetLocalMatrix().GetScale().x; }

    std::unique_ptr<SpineObject> m_card;
    SharedPtr<SpineWidget> m_root;
};

TEST_F(SpineTextTest, LinesStackFromTheFramesTopWithTheirSpacing)
{
    SharedPtr<SpineText> text = m_root->Make<SpineText>("title");
    EXPECT_EQ(text->GetParent(), m_root->GetContent());
    // No language file is written here, so an id comes back as its own text and "ab" measures two
    // advances of 10.
    text->AddLine("ab");
    text->AddLine("cd");
    text->AddLine("e");
    EXPECT_EQ(text->GetTotalHeight(), 80.0f) << "20 + 5 + 20 + 5 + 30";
    EXPECT_EQ(text->GetMaxWidth(), 20.0f);
    EXPECT_EQ(Scale(*text->GetContent()), 1.0f) << "80 high in an 80 high frame";

    // The lines fill the frame from its top edge (-40) down, none above it. Each label is
    // centred on its anchor, so a node sits at the anchor less half its height and its top
    // offset: anchors -30, -5 and 25.
    const struct {
        // Minus half the line's width: two glyphs of 10 give -10, the single e gives -5.
        float x;
        float y;
    } placed[] = {{-10, -30 - 10}, {-10, -5 - 10}, {-5, 25 - 15 + 10}};
    // Stops on a wrong count, because the loop below indexes three lines.
    ASSERT_EQ(text->GetLines().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Translation(*text->GetLines()[i]).x, placed[i].x) << i;
        EXPECT_EQ(Translation(*text->GetLines()[i]).y, placed[i].y) << i;
        EXPECT_EQ(text->GetLines()[i]->GetParent(), text->GetContent());
    }
}

TEST_F(SpineTextTest, TheScaleFitsTheNarrowerBound)
{
    SharedPtr<SpineText> text = m_root->Make<SpineText>("note");
    // Asked before any line is added, to cover the empty list in both measurements.
    EXPECT_EQ(text->GetTotalHeight(), 0.0f);
    EXPECT_EQ(text->GetMaxWidth(), 0.0f);
    // Two lines in one label: 400 wide, 40 high in a 200 x 100 frame.
    text->AddLine(String((std::string(40, 'a') + "\na").c_str()));
    EXPECT_EQ(Scale(*text->GetContent()), 0.5f) << "width bound, not the height bound 2.5";

    SharedPtr<SpineText> tall = m_root->Make<SpineText>("title");
    tall->AddLine("ab");
    // At this scale the 20 wide line takes 80 of the frame's 200, so the width does not limit it.
    // The fit enlarges text as well as shrinking it.
    EXPECT_EQ(Scale(*tall->GetContent()), 4.0f) << "height bound: 80 / 20";
}

TEST_F(SpineTextTest, LinesAreLocalisedWithTheirParameters)
{
    // The two files are matched line by line: the English line is the id, the French line at the
    // same place its text. The French texts use only a to d, and the number filled in is 0, so the
    // test font has a glyph for each character. In "%dd" the second d is plain text, hence "0d".
    Engine::Testing::TempFolders::Put(m_folders->Bundle() / "text/en.txt", "Title\nGreet %s\nCount %d\n");
    Engine::Testing::TempFolders::Put(m_folders->Bundle() / "text/fr.txt", "abba\nc%sc\n%dd\n");
    Localization::LoadLanguage(3);
    // Registered again after the language change, because size 2 may now lead to another font id
    // than it did in SetUp.
    RegisterFont(2, 20);
    SharedPtr<SpineText> text = m_root->Make<SpineText>("title");
    text->AddLine("Title");
    text->AddLine("Greet %s", String("ab"));
    text->AddLine("Count %d", 0);
    ASSERT_EQ(text->GetLines().size(), 3u);
    EXPECT_STREQ(text->GetLines()[0]->GetText().CStr(), "abba");
    EXPECT_STREQ(text->GetLines()[1]->GetText().CStr(), "cabc");
    EXPECT_STREQ(text->GetLines()[2]->GetText().CStr(), "0d");
}

TEST_F(SpineTextTest, TheBoneDrawsNothingAndTheLinesFollowItsPlaceAndFade)
{
    SharedPtr<SpineText> text = m_root->Make<SpineText>("title");
    text->AddLine("ab");
    m_card->Draw(Engine::Mtx44::MakeIdentity());
    ASSERT_EQ(m_queue.GetCount(), 1u);
    // Two pictures of four vertices each share one draw call, the title's at 0 to 3 and the note's
    // at 4 to 7.
    ASSERT_EQ(m_queue[0].vertexCount, 8u);
    EXPECT_EQ(m_queue[0].colours[0].a, 0) << "the title's frame is hidden";
    EXPECT_EQ(m_queue[0].colours[4].a, 255) << "the note's is not";

    // Position only: a scaled bone leaves the fitted scale alone.
    m_card->FindBone("title")->scaleX = 3.0f;
    m_card->PlayAnimation(0, 1, nullptr);
    // Half way through the one second fade the alpha is 127.5, hence the tolerance of 1 below. The
    // skeleton has to advance before the text's Update, which copies the slot's alpha as it stands
    // at that moment.
    m_card->Update(0.5f);
    text->Update();
    EXPECT_EQ(Translation(*text->GetContent()).x, 12.0f);
    EXPECT_EQ(Translation(*text->GetContent()).y, -30.0f);
    EXPECT_EQ(Scale(*text->GetContent()), 4.0f);
    EXPECT_NEAR(text->GetLines()[0]->GetTextGeometry()->GetColours()[0].a, 127, 1);
}

TEST_F(SpineTextTest, StyleChangesReachEveryLine)
{
    SharedPtr<SpineText> text = m_root->Make<SpineText>("title");
    text->AddLine("ab");
    text->SetColour(10, 20, 30, 255);
    text->SetShadowColour(0, 0, 0, 128);
    // Added after the setters, so it checks the stored style, while the first line checks that
    // existing labels are restyled.
    text->AddLine("cd");
    for (TextLabel* line : text->GetLines()) {
        EXPECT_EQ(line->GetTextGeometry()->GetColours()[0], Engine::Colour(uint8_t(10), uint8_t(20), uint8_t(30)));
        EXPECT_EQ(line->GetShadowGeometry()->GetColours()[0].a, 128);
    }

    text->SetFontSize(1);
    EXPECT_EQ(text->GetTotalHeight(), 25.0f) << "10 + 5 + 10";
    // The width leaves this alone: 20 * 3.2 is 64, well within the frame's 200.
    EXPECT_EQ(Scale(*text->GetContent()), 3.2f) << "80 / 25";
    EXPECT_EQ(Translation(*text->GetLines()[1]).y, 7.5f - 5.0f) << "anchor -12.5 + 10 + 5 + half of 10, less half of 10";
    text->AddLine("e");
    // At size 2 the same glyph would be 30 high, so a label built with the earlier size would show
    // here.
    EXPECT_EQ(text->GetLines()[2]->GetSize().y, 15.0f) << "new lines take the size";
}

} // namespace
} // namespace Kelvane::Fizzgrove
