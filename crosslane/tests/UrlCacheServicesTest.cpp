/*
 * Tests two download caches against a local HTTP server and temporary folders.
 * UrlImageCacheService stores an answer in a cache file and hands its bytes to the waiters of that
 * URL; UrlCacheService writes a download to a named file, lets its owner validate it and reports a
 * result code. Downloads move on only while frames run, so tests queue requests and then call
 * FramesUntil, which updates the cache under test and the shared HTTP service. The server lives
 * for the whole suite, while its request counts start afresh for each test.
 */
#include "crosslane/HttpRequestService.h"
#include "crosslane/UrlCacheService.h"
#include "crosslane/UrlImageCacheService.h"
#include "crosslane/Util/UrlCacheKey.h"
#include "engine/Core/Time.h"
#include "engine/IO/tests/TempFolders.h"
#include "testsupport/LocalBackendServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

using Engine::Testing::TempFolders;
using DownloadClock = std::chrono::steady_clock;

// Real time, not frame time. Reached only when a download never finishes, so a successful test
// does not wait for it.
constexpr std::chrono::seconds kDownloadWait(60);
constexpr const char* kPrefix = "cache://pics";

// One image waiter: what it was called with.
struct Recorder {
    struct Call {
        std::string url;
        std::string bytes;
        std::string path;
    };
    // Copies the bytes, so later checks do not depend on how long the pointer stays valid. Null is
    // recorded as an empty string and cannot be told from an empty answer.
    void Got(const std::string& _url, const std::string* _bytes, const std::string& _path)
    {
        calls.push_back({_url, _bytes ? *_bytes : std::string(), _path});
    }
    // Builds a new delegate on every call, so Cancel has to recognise a waiter by its object and
    // method. The recorder must stay alive while its request is pending.
    UrlImageCacheService::Waiter Waiter() { return {this, &Recorder::Got}; }
    std::vector<Call> calls;
};

// Reads four bytes, lowest first: D2 04 00 00 gives 210 + 4 * 256 = 1234. Going through uint8_t
// keeps bytes above 127 from turning negative. The caller must make sure that four bytes exist at
// the offset.
uint32_t ReadUInt32(const std::string& _bytes, std::size_t _offset)
{
    const auto* in = reinterpret_cast<const uint8_t*>(_bytes.data() + _offset);
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// One local backend for the program; its content server answers "/cdn/<size>/<name>".
class UrlCacheServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_backend = std::make_unique<testsupport::LocalBackendServer>(testsupport::LocalBackendServer::Transport::Http);
        ASSERT_TRUE(s_backend->start());
    }
    static void TearDownTestSuite() { s_backend.reset(); }
    // Lets requestCount speak for the current test alone, although the server is shared.
    void SetUp() override { s_backend->resetRequestCounts(); }

    static std::string Url(const std::string& _path) { return s_backend->baseUrl() + _path; }

    // Frames of both services until the condition holds.
    bool FramesUntil(Service& _cache, const std::function<bool()>& _condition)
    {
        const auto deadline = DownloadClock::now() + kDownloadWait;
        // The condition is tested first, so one that already holds costs no frame, and one that
        // comes true in the last frame still wins over the deadline.
        while (!_condition()) {
            if (DownloadClock::now() > deadline)
                return false;
            // The cache goes first, so a download it starts can be taken up by the HTTP service in
            // the same frame.
            _cache.update(16.0f);
            m_http.update(16.0f);
            // Gives the server and the transfer time to work instead of spinning through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::filesystem::path CachedFile(const UrlImageCacheService& _cache, const std::string& _url) const
    {
        // The file name begins with a slash, so it is appended to "pics" as text. Joined with the
        // path operator it would count as an absolute path and replace the caches folder. "pics"
        // is kPrefix without its scheme.
        return m_folders.Caches() / ("pics" + _cache.GetCacheFileName(_url));
    }

    TempFolders m_folders;
    // The caches in the tests keep a pointer to this. As a fixture member it outlives them, since
    // they are local to the test bodies.
    HttpRequestService m_http{8};

    static std::unique_ptr<testsupport::LocalBackendServer> s_backend;
};

std::unique_ptr<testsupport::LocalBackendServer> UrlCacheServicesTest::s_backend;

TEST_F(UrlCacheServicesTest, WaitersOfOneUrlShareOneDownload)
{
    UrlImageCacheService cache(&m_http, "/");
    const std::string url = Url("/cdn/3000/shared.png?pauseMs=50");
    Recorder first;
    Recorder second;
    cache.Request(url, first.Waiter(), kPrefix);
    // Starts the first download, so the next two requests meet one that is running rather than
    // queued.
    cache.update(16.0f);
    cache.Request(url, second.Waiter(), kPrefix);
    cache.Request(url, UrlImageCacheService::Waiter(), kPrefix);
    ASSERT_TRUE(FramesUntil(cache, [&] { return !first.calls.empty(); }));
    // Counted under the path without the query. Three requests, one of them with an empty waiter,
    // made a single transfer.
    EXPECT_EQ(s_backend->requestCount("/cdn/3000/shared.png"), 1);
    // The loop waited for the first recorder only, so this also shows that both waiters are served
    // in the same go.
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].path, second.calls[0].path);
    EXPECT_EQ(first.calls[0].path, std::string(kPrefix) + "/" + GetUrlCacheKey(url));
    EXPECT_EQ(first.calls[0].bytes.size(), 3000u);
    EXPECT_EQ(cache.GetQueuedCount() + cache.GetRunningCount(), 0);

    // No waiter at all still downloads and stores.
    const std::string quiet = Url("/cdn/10/quiet.png");
    cache.Request(quiet, UrlImageCacheService::Waiter(), kPrefix);
    ASSERT_TRUE(FramesUntil(cache, [&] { return cache.GetQueuedCount() + cache.GetRunningCount() == 0; }));
    EXPECT_TRUE(std::filesystem::exists(CachedFile(cache, quiet)));
}

TEST_F(UrlCacheServicesTest, AThirdDownloadWaitsWhileTwoRun)
{
    UrlImageCacheService cache(&m_http, "/");
    cache.SetMaxRunning(2);
    Recorder slow;
    Recorder fast;
    Recorder third;
    // Queued first, the slow download holds one of the two places throughout, so the third can
    // start only in the place that the fast one frees.
    cache.Request(Url("/cdn/40000/slow.png?pauseMs=1000"), slow.Waiter(), kPrefix);
    cache.Request(Url("/cdn/20/fast.png"), fast.Waiter(), kPrefix);
    cache.Request(Url("/cdn/20/third.png"), third.Waiter(), kPrefix);
    cache.update(16.0f);
    EXPECT_EQ(cache.GetRunningCount(), 2);
    EXPECT_EQ(cache.GetQueuedCount(), 1);
    ASSERT_TRUE(FramesUntil(cache, [&] { return !fast.calls.empty(); }));
    ASSERT_TRUE(FramesUntil(cache, [&] { return !third.calls.empty(); }));
    EXPECT_TRUE(slow.calls.empty()) << "the third ran in the place of the finished one";
    ASSERT_TRUE(FramesUntil(cache, [&] { return !slow.calls.empty(); }));
}

TEST_F(UrlCacheServicesTest, CachedFileHoldsTimeLengthAndBytes)
{
    UrlImageCacheService cache(&m_http, "/");
    const std::string url = Url("/cdn/1234/layout.png");
    Recorder waiter;
    // The save time is not known in advance, so it is bracketed by readings taken before and after
    // the download.
    const uint32_t before = Engine::Time::Now();
    cache.Request(url, waiter.Waiter(), kPrefix);
    ASSERT_TRUE(FramesUntil(cache, [&] { return !waiter.calls.empty(); }));
    const uint32_t after = Engine::Time::Now();

    const std::string file = TempFolders::Get(CachedFile(cache, url));
    // Four bytes of time, four bytes of length, then the content: 8 + 1234 = 1242 bytes.
    ASSERT_EQ(file.size(), 8u + 1234u);
    const uint32_t saved = ReadUInt32(file, 0);
    EXPECT_GE(saved, before);
    EXPECT_LE(saved, after);
    EXPECT_EQ(ReadUInt32(file, 4), 1234u);
    EXPECT_EQ(file.substr(8), waiter.calls[0].bytes);

    std::string bytes;
    uint32_t time = 0;
    ASSERT_TRUE(cache.LoadCached(url, bytes, kPrefix, time));
    EXPECT_EQ(time, saved);
    EXPECT_EQ(bytes, waiter.calls[0].bytes);
}

TEST_F(UrlCacheServicesTest, ABlankAndItsEscapeNameDifferentFiles)
{
    UrlImageCacheService cache(&m_http, "/");
    // The key comes from the URL text as given, with no decoding or escaping first. Treating both
    // spellings as one would make them share a cache entry.
    const std::string blank = cache.GetCacheFileName("http://a.example/my picture.png");
    const std::string escaped = cache.GetCacheFileName("http://a.example/my%20picture.png");
    EXPECT_NE(blank, escaped);
    EXPECT_EQ(blank, "/" + GetUrlCacheKey("http://a.example/my picture.png"));
    // A slash followed by a key of 32 characters.
    EXPECT_EQ(escaped.size(), 33u);
}

// Anything but a whole file of this form is a miss, never a read past the data.
TEST_F(UrlCacheServicesTest, DamagedOrForeignCacheFilesAreMisses)
{
    UrlImageCacheService cache(&m_http, "/");
    const std::string url = "http://a.example/friend.png";
    std::string header(8, '\0');
    // Byte 4 is the lowest byte of the length field; the time field before it stays zero.
    header[4] = 10; // claims 10 bytes
    // The explicit size is needed because the text contains zero bytes, which would otherwise end
    // it early. Read as a cache header, bytes 4 to 7 claim 169478669 bytes, far more than the 8
    // that follow.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct Case {
        const char* name;
        std::string file;
        bool hit;
    };
    // The length field must match the rest of the file exactly: with 10 claimed, 5 bytes are too
    // few and 15 too many. A length of zero with nothing after it is still a hit, so an empty
    // answer differs from a miss.
    const Case cases[] = {
        {"empty", "", false},
        {"shorter than the header", "\x01\x02\x03\x04\x05", false},
        {"length past the end", header + "12345", false},
        {"trailing bytes", header + "0123456789extra", false},
        {"a picture stored bare", png, false},
        {"whole", header + "0123456789", true},
        {"whole and empty", std::string(8, '\0'), true},
    };
    for (const Case& c : cases) {
        TempFolders::Put(CachedFile(cache, url), c.file);
        std::string bytes = "untouched";
        uint32_t time = 7;
        EXPECT_EQ(cache.LoadCached(url, bytes, kPrefix, time), c.hit) << c.name;
        // A miss must leave the caller's bytes alone, so content the caller already holds survives
        // a failed lookup.
        if (!c.hit)
            EXPECT_EQ(bytes, "untouched") << c.name;
    }
    std::filesystem::remove(CachedFile(cache, url));
    std::string bytes;
    uint32_t time = 0;
    EXPECT_FALSE(cache.LoadCached(url, bytes, kPrefix, time)) << "no file";
}

TEST_F(UrlCacheServicesTest, CancellingTheLastWaiterDropsAQueuedDownload)
{
    UrlImageCacheService cache(&m_http, "/");
    const std::string url = Url("/cdn/100/cancel.png");
    Recorder only;
    cache.Request(url, only.Waiter(), kPrefix);
    Recorder stranger;
    // Same method but another object, so it matches no waiter and the download stays queued.
    EXPECT_FALSE(cache.Cancel(url, kPrefix, stranger.Waiter()));
    EXPECT_FALSE(cache.Cancel(url, "cache://other", only.Waiter())) << "queued downloads compare the prefix";
    // Removing the last waiter takes the queued download away with it. A request made without a
    // waiter is different: it has none to lose and is still fetched.
    EXPECT_TRUE(cache.Cancel(url, kPrefix, only.Waiter()));
    EXPECT_EQ(cache.GetQueuedCount(), 0);

    Recorder kept;
    Recorder dropped;
    cache.Request(url, kept.Waiter(), kPrefix);
    cache.Request(url, dropped.Waiter(), kPrefix);
    EXPECT_TRUE(cache.Cancel(url, kPrefix, dropped.Waiter()));
    EXPECT_EQ(cache.GetQueuedCount(), 1);
    ASSERT_TRUE(FramesUntil(cache, [&] { return !kept.calls.empty(); }));
    EXPECT_TRUE(dropped.calls.empty());
    // The count covers the whole test so far: the cancelled download never reached the server, and
    // the two later requests shared one transfer.
    EXPECT_EQ(s_backend->requestCount("/cdn/100/cancel.png"), 1);

    // A running download goes on; only the cancelled waiter is left out.
    const std::string running = Url("/cdn/40000/running.png?pauseMs=100");
    Recorder stays;
    Recorder leaves;
    cache.Request(running, stays.Waiter(), kPrefix);
    cache.Request(running, leaves.Waiter(), kPrefix);
    // Moves the download from queued to running, where cancelling follows other rules.
    cache.update(16.0f);
    ASSERT_EQ(cache.GetRunningCount(), 1);
    EXPECT_TRUE(cache.Cancel(running, "", leaves.Waiter())) << "running downloads ignore the prefix";
    ASSERT_TRUE(FramesUntil(cache, [&] { return !stays.calls.empty(); }));
    EXPECT_TRUE(leaves.calls.empty());
}

TEST_F(UrlCacheServicesTest, AnyAnswerIsCachedAndFailuresReachNoWaiter)
{
    UrlImageCacheService cache(&m_http, "/");
    const std::string missing = Url("/no/such/picture.png");
    Recorder notFound;
    cache.Request(missing, notFound.Waiter(), kPrefix);
    ASSERT_TRUE(FramesUntil(cache, [&] { return !notFound.calls.empty(); }));
    std::string bytes;
    uint32_t time = 0;
    // Callers cannot tell from a hit that the server had reported an error; the body of the 404
    // answer comes back like a picture.
    EXPECT_TRUE(cache.LoadCached(missing, bytes, kPrefix, time)) << "a 404 is stored like any answer";
    EXPECT_EQ(bytes, notFound.calls[0].bytes);

    // Over the size cap, and a scheme that is not fetched at all.
    cache.SetMaxBytes(1000);
    const std::string large = Url("/cdn/5000/large.png");
    Recorder tooLarge;
    cache.Request(large, tooLarge.Waiter(), kPrefix);
    // Waits on the counts because no waiter will be called: 5000 bytes exceed the cap of 1000, and
    // a failure is not announced.
    ASSERT_TRUE(FramesUntil(cache, [&] { return cache.GetQueuedCount() + cache.GetRunningCount() == 0; }));
    EXPECT_TRUE(tooLarge.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(CachedFile(cache, large)));
    Recorder local;
    cache.Request("file:///etc/passwd", local.Waiter(), kPrefix);
    // No frame has run since the request, so the scheme was turned down in Request itself and
    // never queued.
    EXPECT_EQ(cache.GetQueuedCount(), 0);
}

// What each download of the file cache reports, and the file it leaves.
struct FileOwner {
    void Done(int32_t _result, const std::string& _path, const std::string& _url)
    {
        results.push_back(_result);
        paths.push_back(_path);
        urls.push_back(_url);
        // Notes whether the file exists at the moment of the report, which a check after the
        // test's loop could not show. realFile must be set before the download starts.
        fileAtReport.push_back(std::filesystem::exists(realFile));
    }
    bool Validate(const std::string& _path, const std::string& _eTag)
    {
        validated.push_back(_path);
        eTags.push_back(_eTag);
        // The answer decides the file's fate: true keeps it, false has it removed and reported as
        // eRejected.
        return accept;
    }
    UrlCacheService::CompletionDelegate Completion() { return {this, &FileOwner::Done}; }
    UrlCacheService::ValidationDelegate Validation() { return {this, &FileOwner::Validate}; }

    bool accept = true;
    std::filesystem::path realFile;
    std::vector<int32_t> results;
    std::vector<std::string> paths;
    std::vector<std::string> urls;
    std::vector<bool> fileAtReport;
    std::vector<std::string> validated;
    std::vector<std::string> eTags;
};

TEST_F(UrlCacheServicesTest, FileDownloadsAreWrittenCheckedAndValidated)
{
    UrlCacheService files(&m_http, "tmpDownload/");
    struct Case {
        const char* name;
        std::string path;
        bool accept;
        int32_t result;
        bool kept;
    };
    const Case cases[] = {
        {"accepted", "/cdn/70000/pack.zip", true, UrlCacheService::eStored, true},
        {"rejected", "/cdn/500/bad.zip", false, UrlCacheService::eRejected, false},
    };
    for (const Case& c : cases) {
        FileOwner owner;
        owner.accept = c.accept;
        // The target is relative to the documents folder and begins with the folder given to the
        // service. The folder "sub" is not created here, so the service has to do that.
        const std::string target = std::string("tmpDownload/sub/") + c.name + ".zip";
        owner.realFile = m_folders.Documents() / target;
        ASSERT_TRUE(files.Download(Url(c.path), target, owner.Completion(), owner.Validation())) << c.name;
        ASSERT_TRUE(FramesUntil(files, [&] { return !owner.results.empty(); })) << c.name;
        EXPECT_EQ(owner.results[0], c.result) << c.name;
        EXPECT_EQ(owner.paths[0], target) << c.name;
        EXPECT_EQ(owner.urls[0], Url(c.path)) << c.name;
        ASSERT_EQ(owner.validated.size(), 1u) << c.name;
        EXPECT_EQ(owner.validated[0], target) << c.name;
        EXPECT_FALSE(owner.eTags[0].empty()) << "the response's tag reaches the owner";
        EXPECT_EQ(std::filesystem::exists(owner.realFile), c.kept) << c.name;
        // A rejected file must be gone before the completion delegate runs, and an accepted one
        // must already be in place.
        EXPECT_EQ(owner.fileAtReport[0], c.kept) << c.name;
    }
    EXPECT_EQ(std::filesystem::file_size(m_folders.Documents() / "tmpDownload/sub/accepted.zip"), 70000u);

    // A transfer that fails reports 1 and validates nothing.
    files.SetMaxBytes(100);
    FileOwner failed;
    ASSERT_TRUE(files.Download(Url("/cdn/5000/big.zip"), "tmpDownload/big.zip", failed.Completion(),
                               failed.Validation()));
    ASSERT_TRUE(FramesUntil(files, [&] { return !failed.results.empty(); }));
    EXPECT_EQ(failed.results[0], UrlCacheService::eFailed);
    EXPECT_TRUE(failed.validated.empty());
}

TEST_F(UrlCacheServicesTest, FileDownloadsStayInsideTheirFolder)
{
    UrlCacheService files(&m_http, "tmpDownload/");
    FileOwner owner;
    // Some targets climb out of the folder, one of them only after a valid start; others name no
    // file, use empty or dot segments, backslashes or a scheme. Even "tmpDownload/./x", which
    // would stay inside, is refused, so the target has to be written in plain form.
    for (const char* target : {"../escape.zip", "tmpDownload/../escape.zip", "tmpDownload/a/../../x", "other/x.zip",
                               "tmpDownload/", "tmpDownload//x", "tmpDownload/./x", "tmpDownload\\..\\x",
                               "cache://tmpDownload/x"})
        EXPECT_FALSE(files.Download(Url("/cdn/10/x"), target, owner.Completion(), owner.Validation())) << target;
    // Here the target is acceptable and the URL's scheme alone causes the refusal.
    EXPECT_FALSE(files.Download("ftp://a.example/x", "tmpDownload/x", owner.Completion(), owner.Validation()));
    EXPECT_TRUE(files.Download(Url("/cdn/10/x"), "tmpDownload/a/b.bin", owner.Completion(), owner.Validation()));
    ASSERT_TRUE(FramesUntil(files, [&] { return !owner.results.empty(); }));
    // Exactly one result: the refused calls returned false and never reached the completion
    // delegate.
    EXPECT_EQ(owner.results, std::vector<int32_t>{UrlCacheService::eStored});
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
