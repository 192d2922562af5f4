/*
 * Checks how a renderer view turns a downloaded file into a call to its renderer, and how the
 * answer to that call sets the view's state. The type handed over comes from the file's extension,
 * whatever its case. Loading is asynchronous, so the tests pump until the view stops loading
 * before they look at the result.
 */
#include "zcs/ads/RendererView.h"
#include "zcs/ads/tests/AdsCloudFixture.h"
#include "zcs/ads/tests/AdsTesting.h"

#include <gtest/gtest.h>

namespace zcs::ads {
namespace {

TEST(RendererViewMimeType, ComesFromTheCachedFilesShortExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/c/ab.png", "image/png"},         {"/c/ab.JPG", "image/jpg"},
        {"/c/ab.Jpeg", "image/jpg"},        {"/c/ab.json", "application/json"},
        {"/c/ab.mp4", "application/octet-stream"},
        {"/c/ab.jpegx", "application/octet-stream"}, // more than four characters after the dot
        {"/c/ab", "application/octet-stream"},       {"", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(RendererView::mimeTypeOf(path), type) << path;
}

class RendererViewTest : public testing::AdsCloudFixture {
protected:
    // Loads the content into a banner view whose renderer answers _accept; what it was handed.
    std::vector<std::string> render(const std::string& _url, bool _accept)
    {
        std::vector<std::string> handed;
        RendererView view(*m_service, &m_listener,
                          [&](const std::string& _name, const std::string& _type, const std::vector<uint8_t>& _bytes) {
                              handed.push_back(_name + " " + _type + " " + std::to_string(_bytes.size()));
                              return _accept;
                          },
                          "banner");
        view.load({{"type", "ad"}, {"adType", "banner"}, {"contentType", "image"}, {"content", _url}});
        EXPECT_TRUE(view.isLoading());
        EXPECT_TRUE(pumpUntil([&] { return !view.isLoading(); }));
        // Ready needs both a finished download and the renderer's yes. After a failed download the
        // renderer was not called, so _accept alone is not enough.
        EXPECT_EQ(view.isReady(), _accept && !handed.empty());
        return handed;
    }

    testing::RecordingViewListener m_listener;
};

TEST_F(RendererViewTest, TheRenderersAnswerDecidesReadiness)
{
    const std::string image = backend().baseUrl() + "/cdn/300/banner.JPG";
    EXPECT_EQ(render(image, true), std::vector<std::string>{"banner image/jpg 300"});
    EXPECT_EQ(m_listener.log, testing::Log{"READY ''"});
    m_listener.log.clear();
    // The first word is still banner although the file is other.png, so the name does not come
    // from the file. The last number is the size in bytes, 20 here.
    EXPECT_EQ(render(backend().baseUrl() + "/cdn/20/other.png", false), std::vector<std::string>{"banner image/png 20"});
    EXPECT_TRUE(m_listener.log.empty()) << "a refusal is not reported";
}

TEST_F(RendererViewTest, AFailedDownloadFails)
{
    // Nothing is expected to listen on this local port, so the download fails before the renderer
    // is asked.
    EXPECT_TRUE(render("http://127.0.0.1:1/banner.png", true).empty());
    EXPECT_EQ(m_listener.log, testing::Log{"FAILED ''"});
}

} // namespace
} // namespace zcs::ads
