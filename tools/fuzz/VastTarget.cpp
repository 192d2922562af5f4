/*
 * Feeds raw bytes to the VAST ad reader and passes the values it extracts on to what uses them
 * next: building the end card and clearing unfilled macros from a wrapper's tag address. Each
 * broken expectation on the way goes to FuzzFinding. Two seeds, an inline ad and a wrapper, give
 * mutation a start on both kinds of document.
 */
#include "tools/fuzz/FuzzTargets.h"
#include "zcs/ads/OstrelVastParser.h"
#include "zcs/ads/VideoPlayer.h"
#include "zcs/ads/VideoView.h"

#include <string>

namespace Kelvane::Tools {

int FuzzVast(const uint8_t* _data, size_t _size)
{
    // Built with an explicit length, so zero bytes inside the input stay part of the document.
    const std::string document(reinterpret_cast<const char*>(_data), _size);
    zcs::ads::VideoView::Values values = zcs::ads::VideoPlayer::parseVast(document);
    // Every media file kept comes with its type and delivery.
    if (values.count("MediaFile") > values.count("type") || values.count("type") != values.count("delivery"))
        FuzzFinding();
    // A type is only ever a media file's, never a tracking entry's text.
    const auto [firstType, endType] = values.equal_range("type");
    // With no "type" entry both ends of the range are equal and the loop does nothing.
    for (auto type = firstType; type != endType; ++type)
        if (!zcs::ads::OstrelVastParser::isVideoTypeSupported(type->second))
            FuzzFinding();
    try {
        const std::string page = zcs::ads::VideoView::buildEndCard(values);
        if (!page.empty() && page.find("@imageUrl") != std::string::npos)
            FuzzFinding();
    } catch (const std::exception&) {
        // A companion list that is no JSON is the view's logged exception.
    }
    // Only entries under this key go through macro removal; the result is dropped, as the call
    // itself is what is tried.
    for (const auto& [key, value] : values)
        if (key == "VASTAdTagURI")
            zcs::ads::VideoView::removeUnfilledMacros(value);
    return 0;
}

std::vector<std::vector<uint8_t>> VastSeeds()
{
    const std::string inlineAd =
        R"(<VAST version="3.0"><Ad><InLine><Impression><![CDATA[http://a.test/i]]></Impression><Error>http://a.test/e</Error>)"
        R"(<Creatives><Creative><Linear><TrackingEvents><Tracking event="start">http://a.test/s</Tracking></TrackingEvents>)"
        R"(<VideoClicks><ClickThrough>http://a.test/c</ClickThrough></VideoClicks><MediaFiles>)"
        R"(<MediaFile delivery="progressive" type="video/mp4">http://a.test/m.mp4</MediaFile></MediaFiles></Linear></Creative>)"
        R"(<Creative><CompanionAds><Companion width="300" height="250"><StaticResource creativeType="image/png">)"
        R"(http://a.test/p.png</StaticResource><CompanionClickThrough>http://a.test/l</CompanionClickThrough>)"
        R"(</Companion></CompanionAds></Creative></Creatives></InLine></Ad></VAST>)";
    // The address holds ${CB} unfilled, so the macro removal has something to work on.
    const std::string wrapper = R"(<VAST><Ad><Wrapper><VASTAdTagURI><![CDATA[http://a.test/v?cb=${CB}]]></VASTAdTagURI>)"
                                R"(<Impression>http://a.test/w</Impression></Wrapper></Ad></VAST>)";
    return {std::vector<uint8_t>(inlineAd.begin(), inlineAd.end()), std::vector<uint8_t>(wrapper.begin(), wrapper.end())};
}

} // namespace Kelvane::Tools
