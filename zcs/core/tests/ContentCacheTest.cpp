/*
 * Tests the content cache against the local backend, and HttpDataWriter alone with small streams
 * of its own. A typical test fetches URLs, pumps the host until Notifications has heard the
 * outcomes, then compares the cache's answers, the files in its folder and the backend's request
 * counts. File names come from the SHA-1 of the whole URL, so the tests can predict them. One test
 * starts this program again as a child process and kills it in mid-download.
 */
#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/io/CacheFileSystem.h"
#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/util/Sha1.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/ContentCache.h"
#include "zcs/core/HttpDataWriter.h"
#include "zcs/core/Log.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

namespace {

// Relative to the cache root, which SetUp points at a temporary folder.
const char* const kFolder = "content";

// The service each cache is built with. It is a fixture member, or an earlier local in the child
// test, so it outlives the test's own pointers to the caches.
class Owner : public zcs::core::AsyncServiceBase {
public:
    Owner() : AsyncServiceBase("ContentOwner") {}
    ~Owner() override
    {
        disconnectCallbacks();
        stopWorker();
    }
};

// The notifications a cache sent, in order.
class Notifications {
public:
    explicit Notifications(zcs::ContentCache& _cache)
        : m_link(lang::event::EventProcessor::getDefault().doListen(
              _cache.getEvent(), [this](const std::string& _url, bool _success) { m_heard.emplace_back(_url, _success); }))
    {
    }

    // Pumps the host until the count is reached; the notifications so far.
    std::vector<std::pair<std::string, bool>> waitFor(std::size_t _count)
    {
        // The count covers everything heard since construction, so the wait after a second fetch
        // asks for 2, not 1. On a timeout the failure prints how many arrived.
        EXPECT_TRUE(pumpUntil([&] { return m_heard.size() >= _count; })) << m_heard.size();
        return m_heard;
    }

private:
    lang::Ptr<lang::event::Link> m_link;
    std::vector<std::pair<std::string, bool>> m_heard;
};

std::vector<std::string> filesIn(const std::string& _folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, so a test that expects no files also
    // passes when the folder was never made.
    if (DIR* folder = io::openFolder(_folder)) {
        while (dirent* entry = readdir(folder))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(folder);
    }
    // readdir gives no fixed order; sorting lets tests compare whole lists. Names that begin with
    // a dot, "." and ".." among them, are left out, but ".tmp" files are listed.
    std::sort(names.begin(), names.end());
    return names;
}

void setAge(const std::string& _path, int _secondsAgo)
{
    const timeval now{time(nullptr) - _secondsAgo, 0};
    // The first entry is the access time, the second the modification time; both are set, so the
    // file is equally old by either.
    const timeval times[2] = {now, now};
    utimes(_path.c_str(), times);
}

class ContentCacheTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        io::setCachePath(m_root.path());
        // The cache's log lines reach the platform's listeners only with the system log on.
        zcs::core::installSystemLog();
    }
    void TearDown() override
    {
        zcs::core::removeSystemLog();
        CloudServiceFixture::TearDown();
    }

    std::string url(const std::string& _name, std::size_t _size = 1000) const
    {
        // The number in the path is the size of the body the backend sends, so a test can check
        // the length of the stored file.
        return backend().baseUrl() + "/cdn/" + std::to_string(_size) + "/" + _name;
    }
    // The request path of a URL, as the backend counts it.
    static std::string pathOf(const std::string& _url)
    {
        // "/cdn/200000/shared.mp4?pauseMs=20" becomes "/cdn/200000/shared.mp4": request counts and
        // faults are looked up without the query.
        const std::string path = _url.substr(_url.find("/cdn/"));
        return path.substr(0, path.find('?'));
    }
    std::string folder() const { return m_root / kFolder; }
    // Taken over the whole URL, query included, unlike pathOf.
    static std::string digest(const std::string& _url) { return util::sha1Hex(_url); }

    // The default limit is 5 MiB (5 * 1024 * 1024), far above what these tests store, so files are
    // evicted only where a test passes a smaller one.
    lang::Ptr<zcs::ContentCache> makeCache(uint64_t _maxSize = 5242880)
    {
        return lang::Ptr<zcs::ContentCache>(new zcs::ContentCache(m_owner, kFolder, _maxSize));
    }

    // Declared before the owner and so destroyed after it: the owner stops its worker while the
    // folder still exists.
    TempFolder m_root;
    Owner m_owner;
};

TEST_F(ContentCacheTest, ACachedUrlAnswersWithoutARequestAndEachFetchNeedsARelease)
{
    const auto cache = makeCache();
    Notifications heard(*cache);
    const std::string clip = url("clip.mp4");
    cache->fetch(clip, "");
    ASSERT_EQ(heard.waitFor(1).back(), std::make_pair(clip, true));
    const std::string path = cache->getFilePath(clip);
    // With no extension given, the cache took "mp4" from the end of the URL.
    EXPECT_EQ(path, folder() + "/" + digest(clip) + ".mp4");
    EXPECT_EQ(TempFolder::readFile(path).size(), 1000u);
    EXPECT_EQ(filesIn(folder()), std::vector<std::string>{digest(clip) + ".mp4"});

    cache->fetch(clip, "");
    ASSERT_EQ(heard.waitFor(2).back(), std::make_pair(clip, true));
    // The second fetch was notified like the first but answered from the file, so the backend
    // still counts one request.
    EXPECT_EQ(backend().requestCount(pathOf(clip)), 1);

    // Two fetches, two references: the first release keeps the entry.
    cache->release(clip);
    EXPECT_EQ(cache->getFilePath(clip), path);
    cache->release(clip);
    EXPECT_EQ(cache->getFilePath(clip), "");

    // A new cache finds the file in the folder.
    const auto later = makeCache();
    Notifications heardLater(*later);
    // An extension given outright leads to the same file name as the one taken from the URL, so
    // the stored file is found.
    later->fetch(clip, "mp4");
    ASSERT_EQ(heardLater.waitFor(1).back(), std::make_pair(clip, true));
    EXPECT_EQ(later->getFilePath(clip), path);
    EXPECT_EQ(backend().requestCount(pathOf(clip)), 1);
}

TEST_F(ContentCacheTest, FetchesDuringADownloadShareItsTransferAndFile)
{
    const auto cache = makeCache();
    Notifications heard(*cache);
    // The pause slows the transfer, so the two calls after the first fetch come while it is still
    // running.
    const std::string clip = url("shared.mp4", 200000) + "?pauseMs=20";
    // Its query leaves the URL without an extension, as fetchData asks.
    cache->fetch(clip, "");
    cache->fetch(clip, "");
    cache->fetchData(clip);
    const auto outcomes = heard.waitFor(3);
    for (const auto& outcome : outcomes)
        EXPECT_EQ(outcome, std::make_pair(clip, true));
    // Three calls give three notifications but only one request.
    EXPECT_EQ(backend().requestCount(pathOf(clip)), 1);
    const std::string bytes = TempFolder::readFile(cache->getFilePath(clip));
    EXPECT_EQ(bytes.size(), 200000u);
    // Only fetchData asked for the bytes in memory, yet it joined a transfer begun by plain
    // fetches and still gets the whole body.
    const std::vector<uint8_t> kept = cache->takeData(clip);
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == bytes);
    EXPECT_EQ(filesIn(folder()), std::vector<std::string>{digest(clip)});
}

TEST_F(ContentCacheTest, FileNamesAreTheDigestWithAnExtensionOfLettersAndDigits)
{
    const auto cache = makeCache();
    Notifications heard(*cache);
    const std::string page = url("page.html5"), nested = url("a.b/c"), given = url("clip.mp4");
    cache->fetch(page, "");
    cache->fetch(nested, "");
    cache->fetch(given, "../../x");
    heard.waitFor(3);
    // None of the three gets an extension: "html5" is not taken over, the dot of "a.b/c" is not in
    // the last path part, and "../../x" is refused. The last does not fall back to the "mp4" of
    // its URL either.
    std::vector<std::string> names{digest(page), digest(nested), digest(given)};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(filesIn(folder()), names);
    // Nothing was created beside the cache folder, whatever the given extension contained.
    EXPECT_EQ(filesIn(m_root.path()), std::vector<std::string>{kFolder});
}

TEST_F(ContentCacheTest, AFailedDownloadLeavesNoFileAndReportsFailure)
{
    const auto cache = makeCache();
    Notifications heard(*cache);
    backend::Fault dropped;
    // Cuts the connection instead of answering, so this failure has no HTTP status.
    dropped.drop = true;
    const std::string missing = url("missing.png"), empty = url("empty.png"), cut = url("cut.png");
    ASSERT_TRUE(backend().addFault(pathOf(missing), answer(404, "")));
    ASSERT_TRUE(backend().addFault(pathOf(empty), answer(200, "")));
    ASSERT_TRUE(backend().addFault(pathOf(cut), dropped));
    for (const std::string& target : {missing, empty, cut})
        cache->fetch(target, "");
    const auto outcomes = heard.waitFor(3);
    // Each outcome is checked by itself because the three downloads may finish in any order.
    for (const auto& [target, success] : outcomes)
        EXPECT_FALSE(success) << target;
    // filesIn also lists ".tmp" files, so this shows that no partial download is left either.
    EXPECT_TRUE(filesIn(folder()).empty());
    EXPECT_EQ(logged("Download failed: 404 Not Found").size(), 1u);
    // A 200 with no body counts as a failure and has its own message.
    EXPECT_EQ(logged("Download failed: Empty response").size(), 1u);
    EXPECT_EQ(logged("Download HTTP Request failed with error '").size(), 1u);
    EXPECT_EQ(cache->getFilePath(missing), "");
}

TEST_F(ContentCacheTest, EvictionDeletesTheOldestUnusedFilesDownToTheLimit)
{
    const auto cache = makeCache(4000);
    Notifications heard(*cache);
    const std::string kept = url("kept.png", 2000);
    cache->fetch(kept, "");
    heard.waitFor(1);
    const std::string keptPath = cache->getFilePath(kept);
    // At 400 seconds this is the oldest file of all. By age alone it would go first, so its
    // survival shows that a held file is passed over.
    setAge(keptPath, 400);
    // Older files nobody holds, oldest first: old3 (300 s), old2, old1.
    for (int i = 1; i <= 3; ++i) {
        const std::string path = folder() + "/old" + std::to_string(i);
        TempFolder::writeFile(path, std::string(1500, 'x'));
        setAge(path, 100 * i);
    }
    // 2000 + 4500 bytes: old3 and old2 go (3500 left), old1 and the held file stay.
    cache->fetch(url("new.png", 100), "");
    heard.waitFor(2);
    auto files = filesIn(folder());
    // The held file, old1 and the newly fetched new.png.
    EXPECT_EQ(files.size(), 3u);
    EXPECT_TRUE(std::count(files.begin(), files.end(), "old1"));
    EXPECT_TRUE(io::CacheFileSystem::isFile(std::string(kFolder) + "/" + digest(kept) + ".png"));

    // Held files stay even when the folder remains above the limit.
    const auto tight = makeCache(100);
    Notifications heardTight(*tight);
    // Fetched through this cache too, so that it holds a reference of its own to the file.
    tight->fetch(kept, "");
    heardTight.waitFor(1);
    // The limit of 100 cannot be met with the 2000-byte file held, so the unheld old1 goes and the
    // folder stays too large.
    tight->fetch(url("other.png", 100), "");
    heardTight.waitFor(2);
    files = filesIn(folder());
    EXPECT_TRUE(std::count(files.begin(), files.end(), digest(kept) + ".png"));
    EXPECT_FALSE(std::count(files.begin(), files.end(), "old1"));
}

TEST_F(ContentCacheTest, KeptBytesAreTakenOncePerFetch)
{
    const auto cache = makeCache();
    Notifications heard(*cache);
    const std::string image = url("image.png", 3000);
    cache->fetchData(image);
    heard.waitFor(1);
    const std::vector<uint8_t> bytes = cache->takeData(image);
    EXPECT_EQ(bytes.size(), 3000u);
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == TempFolder::readFile(folder() + "/" + digest(image) + ".png"));
    // Taking hands the bytes over, so a second take finds none until fetchData is called again.
    EXPECT_TRUE(cache->takeData(image).empty());

    cache->fetchData(image);
    heard.waitFor(2);
    EXPECT_TRUE(cache->takeData(image) == bytes);
    // The second fetchData filled the bytes from the stored file, without another request.
    EXPECT_EQ(backend().requestCount(pathOf(image)), 1);
}

TEST_F(ContentCacheTest, AFileDeletedBehindItsBackReleasesItsReference)
{
    const auto cache = makeCache();
    Notifications heard(*cache);
    const std::string clip = url("gone.mp4");
    cache->fetch(clip, "");
    heard.waitFor(1);
    cache->fetch(clip, "");
    heard.waitFor(2);
    const std::string path = cache->getFilePath(clip);
    // Two fetches made two references; after this release one is left for the missing file to take
    // with it.
    cache->release(clip);
    std::remove(path.c_str());
    EXPECT_EQ(cache->getFilePath(clip), "");
    // Asked twice to show that the answer stays empty once the reference has been dropped.
    EXPECT_EQ(cache->getFilePath(clip), "");
    // The reference went with the first empty answer: fetching again downloads anew.
    cache->fetch(clip, "");
    heard.waitFor(3);
    // One request for the first download and one for the new one; the second fetch was served from
    // the file.
    EXPECT_EQ(backend().requestCount(pathOf(clip)), 2);
}

TEST(HttpDataWriter, AFailedWriteIsLoggedAndRemembered)
{
    class FailingStream : public io::OutputStream {
    public:
        void write(const void*, uint64_t) override { throw io::IOException("disk full"); }
    };
    CapturingLog& log = CloudTestEnvironment::get().log();
    zcs::core::HttpDataWriter writer;
    // With no stream set, nothing is accepted.
    EXPECT_EQ(writer.writeFunc("abc", 3), 0u);
    writer.stream = lang::Ptr<io::OutputStream>(new FailingStream);
    // The exception does not leave writeFunc: it turns into a count of 0, the failed flag and a
    // log line, and the total stays at 0.
    EXPECT_EQ(writer.writeFunc("abc", 3), 0u);
    EXPECT_TRUE(writer.failed);
    EXPECT_EQ(writer.total, 0u);
    EXPECT_EQ(log.records().back().message, "Write failed: disk full");
}

TEST(HttpDataWriter, BytesPastTheLimitAreCountedNotWritten)
{
    class Collecting : public io::OutputStream {
    public:
        void write(const void* _data, uint64_t _length) override { bytes.append(static_cast<const char*>(_data), _length); }
        std::string bytes;
    };
    const lang::Ptr<Collecting> collected(new Collecting);
    zcs::core::HttpDataWriter writer;
    writer.stream = collected;
    // Traced with a limit of 5: "abc" fits and returns 3; of "defg" two bytes fit, so it returns 2
    // and drops 2; "h" returns 0 and makes 3 dropped. Reaching the limit does not set the failed
    // flag.
    writer.limit = 5;
    EXPECT_EQ(writer.writeFunc("abc", 3), 3u);
    EXPECT_EQ(writer.writeFunc("defg", 4), 2u);
    EXPECT_EQ(writer.writeFunc("h", 1), 0u);
    EXPECT_EQ(collected->bytes, "abcde");
    EXPECT_EQ(writer.total, 5u);
    EXPECT_EQ(writer.dropped, 3u);
    EXPECT_FALSE(writer.failed);
}

// Run by KillingTheProcessMidDownloadLeavesNoFinalFile in a process of its own:
// downloads the URL of the environment until it is killed.
TEST(ContentCacheChild, DISABLED_DownloadsUntilKilled)
{
    const char* target = getenv("CONTENT_CACHE_CHILD_URL");
    // The variables are set only by the parent test, so a run by hand stops here.
    ASSERT_NE(target, nullptr);
    // A new process shares no state with its parent: it must be told to trust the backend's
    // certificate and to use the parent's cache root.
    net::TrustStore::addCaFile(getenv("CONTENT_CACHE_CHILD_CA"));
    io::setCachePath(getenv("CONTENT_CACHE_CHILD_ROOT"));
    Owner owner;
    const lang::Ptr<zcs::ContentCache> cache(new zcs::ContentCache(owner, kFolder, 5242880));
    cache->fetch(target, "");
    // Bounded, so the child ends by itself should the parent never kill it.
    pumpFor(std::chrono::seconds(60));
}

TEST_F(ContentCacheTest, KillingTheProcessMidDownloadLeavesNoFinalFile)
{
    // 256 << 10 is 262144 bytes; with the pause in the query the transfer lasts long enough to be
    // caught halfway.
    const std::size_t size = 256 << 10;
    const std::string slow = url("slow.mp4", size) + "?pauseMs=50";
    const pid_t child = spawnTestProcess("ContentCacheChild.DISABLED_DownloadsUntilKilled",
                                         {"CONTENT_CACHE_CHILD_URL=" + slow,
                                          "CONTENT_CACHE_CHILD_CA=" + backend().caFile(),
                                          "CONTENT_CACHE_CHILD_ROOT=" + m_root.path()});
    ASSERT_GT(child, 0);

    // Kill it once part of the file has arrived.
    // Its query leaves the URL without an extension.
    const std::string temp = folder() + "/" + digest(slow) + ".tmp";
    // The size is tested as well as the existence, so the kill comes after some bytes have reached
    // the temporary file.
    const bool started = pumpUntil([&] {
        struct stat status {};
        return stat(temp.c_str(), &status) == 0 && status.st_size > 0;
    });
    // SIGKILL cannot be caught, so the child gets no chance to tidy up. The kill and the wait come
    // before the assertion on started, which would otherwise return and leave the child running.
    kill(child, SIGKILL);
    int status = 0;
    // Once this returns the child is gone and nothing can change the folder during the checks
    // below.
    waitpid(child, &status, 0);
    ASSERT_TRUE(started);
    for (const std::string& name : filesIn(folder()))
        EXPECT_NE(name.find(".tmp"), std::string::npos) << name;

    // The next fetch downloads the file whole.
    const auto cache = makeCache();
    Notifications heard(*cache);
    cache->fetch(slow, "");
    ASSERT_EQ(heard.waitFor(1).back(), std::make_pair(slow, true));
    EXPECT_EQ(TempFolder::readFile(cache->getFilePath(slow)).size(), size);
    // The complete file stands alone: the temporary file of the killed process is no longer there.
    EXPECT_EQ(filesIn(folder()), std::vector<std::string>{digest(slow)});
}

} // namespace
