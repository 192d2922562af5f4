/*
 * Checks how a VAST document becomes a flat multimap of strings and how later steps use such
 * values. parseVast files text under element names, media attributes under "type" and "delivery",
 * tracking pixels under prefixed keys, and companions as one JSON array in a single string.
 * buildEndCard takes that same "companions" string, picks an image and writes the page, adding the
 * impression address to the map it was given. Most cases are tables that compare the complete
 * result, so an extra entry fails as surely as a lacking one.
 */
#include "zcs/ads/OstrelVastParser.h"
#include "zcs/ads/VideoPlayer.h"
#include "zcs/ads/VideoView.h"
#include "tarnel/modules/util/JSON.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zcs::ads {
namespace {

using Values = std::multimap<std::string, std::string>;

// A file that can't be opened gives an empty string, so a wrong path shows up as failed
// expectations in the test and not as an error here.
std::string fixture(const std::string& _name)
{
    std::ifstream file(std::string(KELVANE_TESTDATA) + "ads/vast/" + _name);
    std::stringstream text;
    text << file.rdbuf();
    std::string document = text.str();
    // The search restarts at the front after each replacement and still ends, because the inserted
    // address doesn't contain the marker. The 6 is the marker's length and must change with it.
    for (std::size_t at; (at = document.find("@BASE@")) != std::string::npos;)
        document.replace(at, 6, "http://ads.test");
    return document;
}

// Entries with equal keys keep their insertion order in a multimap, so the tests can compare the
// two impressions as an ordered list.
std::vector<std::string> all(const Values& _values, const std::string& _key)
{
    std::vector<std::string> found;
    const auto [begin, end] = _values.equal_range(_key);
    for (auto value = begin; value != end; ++value)
        found.push_back(value->second);
    return found;
}

TEST(VastParser, TheInlineDocumentGivesItsImpressionsTheSupportedMediaFileAndItsCompanions)
{
    const Values values = VideoPlayer::parseVast(fixture("inline.xml"));
    EXPECT_EQ(all(values, "Impression"),
              (std::vector<std::string>{"http://ads.test/ads/pixel/impression-1", "http://ads.test/ads/pixel/impression-2"}))
        << "text is trimmed";
    // Comparing with a one-element list also checks the count: a second media file kept by mistake
    // would add another entry here or under "type" and "delivery".
    EXPECT_EQ(all(values, "MediaFile"), std::vector<std::string>{"http://ads.test/ads/media/clip.mp4"});
    EXPECT_EQ(all(values, "type"), std::vector<std::string>{"video/mp4"});
    EXPECT_EQ(all(values, "delivery"), std::vector<std::string>{"progressive"});
    EXPECT_EQ(all(values, "ClickThrough"), std::vector<std::string>{"https://advertiser.test/landing"});
    // The expected address ends in the event's own name, so a pixel filed under the wrong event is
    // caught.
    for (const char* event : {"start", "firstQuartile", "midpoint", "thirdQuartile", "complete", "skip"})
        EXPECT_EQ(all(values, OstrelVastParser::trackingKey(event)),
                  std::vector<std::string>{std::string("http://ads.test/ads/pixel/") + event});
    EXPECT_TRUE(all(values, "VASTAdTagURI").empty());
    EXPECT_TRUE(all(values, OstrelVastParser::trackingKey("close")).empty())
        << "a companion's other tracking events are dropped";

    // at(0) throws if the key is absent, which fails the test before the parsing. The array's size
    // is asserted next because the lines after it index up to 2.
    const util::JSON companions = util::JSON::parse(all(values, "companions").at(0));
    ASSERT_EQ(companions.asArray().size(), 3u);
    const util::JSON& first = companions.asArray()[0];
    EXPECT_EQ(first["width"].asNumber().i, 300);
    EXPECT_EQ(first["height"].asNumber().i, 250);
    EXPECT_EQ(first.getString("type"), "image/png");
    EXPECT_EQ(first.getString("resource"), "http://ads.test/ads/pixel/companion-300.png");
    EXPECT_EQ(first.getString("impression"), "http://ads.test/ads/pixel/companion-300-view") << "creativeView";
    EXPECT_EQ(first.getString("clickThrough"), "https://advertiser.test/companion-300");
    EXPECT_EQ(companions.asArray()[1].getString("clickTracking"), "http://ads.test/ads/pixel/companion-320-click");
    EXPECT_EQ(companions.asArray()[2].getString("type"), "html");
    EXPECT_EQ(companions.asArray()[2].getString("resource"), "<p>banner</p>");
}

TEST(VastParser, ElementsCountOnlyWhereTheyBelong)
{
    // The maps are compared whole. A media file without a type disappears completely, while one
    // without a delivery keeps an empty "delivery" entry. The "tracking:" prefix keeps an event
    // called MediaFile from passing for a media address. In the companion row the height "abc"
    // becomes 0, and the HTML resource, coming second, replaces both the image address and its
    // type.
    const struct {
        const char* name;
        std::string document;
        Values expected;
    } cases[] = {
        {"a wrapper keeps its tag URI and not its media",
         "<VAST><Ad><Wrapper><VASTAdTagURI> http://a.test/next?x=${M} </VASTAdTagURI><Creatives><Creative><Linear>"
         "<MediaFiles><MediaFile type='video/mp4'>http://a.test/m.mp4</MediaFile></MediaFiles></Linear></Creative>"
         "</Creatives></Wrapper></Ad></VAST>",
         {{"VASTAdTagURI", "http://a.test/next?x=${M}"}}},
        {"a tag URI outside a wrapper is ignored",
         "<VAST><Ad><InLine><VASTAdTagURI>http://a.test/next</VASTAdTagURI></InLine></Ad></VAST>", {}},
        {"white space alone stores nothing", "<VAST><Ad><InLine><Impression> \n\t </Impression></InLine></Ad></VAST>", {}},
        {"media outside a linear creative is not kept",
         "<VAST><Ad><InLine><MediaFile type='video/mp4'>http://a.test/m.mp4</MediaFile></InLine></Ad></VAST>", {}},
        {"a media file without a type is skipped",
         "<VAST><Ad><InLine><Creatives><Creative><Linear><MediaFile>http://a.test/m.mp4</MediaFile>"
         "<MediaFile type='video/quicktime'>http://a.test/m.mov</MediaFile></Linear></Creative></Creatives></InLine>"
         "</Ad></VAST>",
         {{"type", "video/quicktime"}, {"delivery", ""}, {"MediaFile", "http://a.test/m.mov"}}},
        {"tracking events named like other values stay tracking entries",
         "<VAST><Ad><InLine><Creatives><Creative><Linear><TrackingEvents><Tracking event='MediaFile'>http://a.test/t"
         "</Tracking><Tracking event='VASTAdTagURI'>http://a.test/u</Tracking><Tracking>http://a.test/none</Tracking>"
         "</TrackingEvents></Linear></Creative></Creatives></InLine></Ad></VAST>",
         {{"tracking:MediaFile", "http://a.test/t"}, {"tracking:VASTAdTagURI", "http://a.test/u"}}},
        {"the last resource of a companion sets its type",
         "<VAST><Companion width='10' height='abc'><StaticResource creativeType='image/png'>http://a.test/i.png"
         "</StaticResource><HTMLResource>&lt;b&gt;x&lt;/b&gt;</HTMLResource></Companion></VAST>",
         {{"companions", R"([{"height":0,"resource":"<b>x</b>","type":"html","width":10}])"}}},
    };
    for (const auto& item : cases)
        EXPECT_EQ(VideoPlayer::parseVast(item.document), item.expected) << item.name;
}

TEST(VastParser, HostileOrBrokenDocumentsGiveWhatCameBeforeTheFault)
{
    // The impression is closed before the 100 unclosed elements begin, so it counts as complete
    // and stays in the result.
    std::string deep = "<VAST><Impression>http://a.test/i</Impression>";
    for (int i = 0; i < 100; ++i)
        deep += "<x>";
    // An element counts once it is closed: the finished impression survives the cut, the half-read
    // Error leaves nothing. Expanded, entity b would give ten times ten letters, 100 in all, and
    // an Impression entry; the empty map shows that neither kind of entity adds text. The size row
    // holds 2u << 20, or 2,097,152, spaces between its tags.
    const struct {
        const char* name;
        std::string document;
        Values expected;
    } cases[] = {
        {"cut short", "<VAST><Ad><InLine><Impression>http://a.test/i</Impression><Error>http://a", 
         {{"Impression", "http://a.test/i"}}},
        {"nested too deep", deep, {{"Impression", "http://a.test/i"}}},
        {"entities are never expanded",
         "<!DOCTYPE VAST [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>]>"
         "<VAST><Impression>&b;</Impression></VAST>",
         {}},
        {"external entities are not read",
         "<!DOCTYPE VAST [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><VAST><Impression>&x;</Impression></VAST>", {}},
        {"over the size cap", "<VAST>" + std::string(2u << 20, ' ') + "</VAST>", {}},
        {"not XML", "{\"vast\": true}", {}},
    };
    for (const auto& item : cases)
        EXPECT_EQ(VideoPlayer::parseVast(item.document), item.expected) << item.name;
}

TEST(VideoViewChain, UnfilledMacrosAreCutOutOfTagUris)
{
    // A macro is cut from its "${" through the next "}", so "${A}${B}x" leaves "x". Without a
    // closing brace nothing is cut, and a "}" that comes before the opening doesn't pair with it.
    const struct {
        const char* uri;
        const char* cleaned;
    } cases[] = {
        {"http://a.test/v?cb=${CACHEBUSTER}&w=${WIDTH}", "http://a.test/v?cb=&w="},
        {"http://a.test/${A}${B}x", "http://a.test/x"},
        {"http://a.test/v?x=${open", "http://a.test/v?x=${open"},
        {"http://a.test/v?x=}{$", "http://a.test/v?x=}{$"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(VideoView::removeUnfilledMacros(item.uri), item.cleaned) << item.uri;
}

TEST(VideoViewEndCard, TheWidestLargestImageCompanionMakesThePage)
{
    // The name goes into the image, link and impression addresses alike, so the checks below can
    // tell which companion was chosen from any of the three.
    auto companion = [](int _width, int _height, const char* _name) {
        return R"({"type":"image/png","width":)" + std::to_string(_width) + R"(,"height":)" + std::to_string(_height)
               + R"(,"resource":"https://c.test/)" + _name + R"(.png","clickThrough":"https://c.test/)" + _name
               + R"(","impression":"https://c.test/)" + _name + R"(-view"})";
    };
    // 320 x 480 wins over 300 x 250 in either order, and of two equal sizes the later one wins,
    // "c" over "a". A 0 x 0 image and an HTML companion of 900 x 900 give no page. The script row
    // needs the x delimiter because its text contains the characters that would end a plain raw
    // string.
    const struct {
        std::string companions;
        const char* chosen; // empty: no page
    } cases[] = {
        {"[" + companion(300, 250, "a") + "," + companion(320, 480, "b") + "]", "b"},
        {"[" + companion(320, 480, "b") + "," + companion(300, 250, "a") + "]", "b"},
        {"[" + companion(300, 250, "a") + "," + companion(300, 250, "c") + "]", "c"},
        {"[" + companion(0, 0, "a") + R"(,{"type":"html","width":900,"height":900,"resource":"x","clickThrough":"y"}])",
         ""},
        {R"x([{"type":"image/png","width":9,"height":9,"resource":"javascript:alert(1)","clickThrough":"https://c.test/"}])x",
         ""},
        {R"x([{"type":"image/png","width":9,"height":9,"resource":"https://c.test/\") x","clickThrough":"https://c.test/"}])x",
         ""},
        {R"({"not":"an array"})", ""},
    };
    for (const auto& item : cases) {
        // buildEndCard writes "companionImpression" into the map it receives, so each case needs a
        // map of its own.
        VideoView::Values values{{"companions", item.companions}};
        const std::string page = VideoView::buildEndCard(values);
        // Without a page there must be no impression entry either, or a card that can't be shown
        // could be counted.
        if (*item.chosen == '\0') {
            EXPECT_EQ(page, "") << item.companions;
            EXPECT_EQ(values.count("companionImpression"), 0u);
            continue;
        }
        const std::string name = item.chosen;
        // The image address stands inside a quoted CSS url(), which is why the row above whose
        // address contains a quote and a bracket must give no page.
        EXPECT_NE(page.find("url(\"https://c.test/" + name + ".png\")"), std::string::npos) << item.companions;
        EXPECT_NE(page.find("href=\"https://c.test/" + name + "\""), std::string::npos);
        EXPECT_EQ(values.find("companionImpression")->second, "https://c.test/" + name + "-view");
    }
    // The image itself is usable here; the absent clickThrough alone is enough to give no page.
    VideoView::Values withoutLink{{"companions", R"([{"type":"image/png","width":9,"height":9,"resource":"https://c.test/i.png"}])"}};
    EXPECT_EQ(VideoView::buildEndCard(withoutLink), "");
}

} // namespace
} // namespace zcs::ads
