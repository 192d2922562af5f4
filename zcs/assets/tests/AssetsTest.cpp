/*
 * Runs the asset service against a test backend and checks what it returns, what it leaves on disk
 * and in the settings, and which requests reached the server. A test usually uploads content,
 * optionally plants a fault on a path, then calls load() or loadMetadata(), which pump events
 * until a callback has filled an Outcome. Partial files and their checksum records are planted by
 * hand to start a resumption from a known state. The range list and the request counts kept by the
 * backend then show whether a file was fetched whole, in part or not at all.
 */
#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/BasicFileSystem.h"
#include "zcs/assets/Assets.h"
#include "zcs/assets/Checksum.h"
#include "zcs/core/CloudSettings.h"
#include "zcs/core/Exception.h"
#include "zcs/core/MD5.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <optional>
#include <random>

namespace {

using zcs::Assets;

const char* const kMetadataPath = "/apdrive/2/apps/app/assets";

// The arguments of one progress call, copied so that the whole sequence can be compared after the
// load.
struct Progress {
    Assets::Paths loaded;
    Assets::Names pending;
    double total = 0;
    double bytes = 0;
};

// What the callbacks of one request left behind. The optionals tell a callback that never ran from
// one that ran with an empty result, so a successful load of nothing still has paths.
struct Outcome {
    std::optional<Assets::Paths> paths;
    std::optional<std::map<std::string, Assets::Info>> metadata;
    Assets::Names requested;
    Assets::Names failed;
    std::optional<Assets::ErrorCode> code;
    std::string message;
    std::vector<Progress> progress;
};

// The standard fixes the sequence of mt19937, so a seed gives the same bytes on each run, and a
// failure can be repeated. Tests use different seeds to keep their contents apart.
std::string randomBytes(std::size_t _size, uint32_t _seed)
{
    std::mt19937 generator(_seed);
    std::string bytes(_size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

std::string md5Of(const std::string& _bytes)
{
    zcs::MD5 digest;
    digest.update(reinterpret_cast<const unsigned char*>(_bytes.data()), static_cast<uint32_t>(_bytes.size()));
    digest.finalize();
    return digest.hexdigest();
}

std::string appDataPath(const std::string& _relative)
{
    return io::AppDataFileSystem::abspath(_relative);
}

std::string readAsset(const std::string& _name)
{
    return TempFolder::readFile(appDataPath("assets_service/" + _name));
}

void writeAsset(const std::string& _file, const std::string& _bytes)
{
    io::BasicFileSystem::createParentDirectories(appDataPath("assets_service/" + _file));
    TempFolder::writeFile(appDataPath("assets_service/" + _file), _bytes);
}

class AssetsTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        // Both ends are emptied, the server and the local folder, so neither a file uploaded
        // earlier nor a copy already downloaded can serve the next test.
        ASSERT_TRUE(backend().clearAssets());
        if (io::AppDataFileSystem::exists("assets_service"))
            io::AppDataFileSystem::remove("assets_service");
        m_session = restoredSession();
    }

    // Uploads the asset; the path of its file on the content server.
    static std::string put(const std::string& _name, const std::string& _bytes, const std::string& _segment = "")
    {
        const std::optional<std::string> path = backend().putAsset(_name, _bytes, _segment);
        // EXPECT instead of ASSERT, because the fatal macros of GoogleTest return without a value
        // and do not compile in a function that returns one. A failed upload therefore goes on
        // with an empty path.
        EXPECT_TRUE(path);
        return path.value_or("");
    }

    // Tests often pass *service(...) straight to load(). The temporary lives until the end of that
    // full expression, so the service is still there while load() pumps events.
    std::unique_ptr<Assets> service(bool _resume = false, int32_t _backend = Assets::SEGMENT_BACKEND_DUSKREEL)
    {
        Assets::Config config;
        config.segmentBackend = _backend;
        config.resumeDownloads = _resume;
        return std::make_unique<Assets>(m_session, config);
    }

    // The returned callback keeps references to both arguments, so they must outlive the request.
    // The helpers below ensure this by pumping until done is set before their locals go away.
    static Assets::ErrorCallback errorInto(Outcome& _outcome, bool& _done)
    {
        return [&](const Assets::Names& _requested, const Assets::Names& _failed, Assets::ErrorCode _code,
                   const std::string& _message) {
            _outcome.requested = _requested;
            _outcome.failed = _failed;
            _outcome.code = _code;
            _outcome.message = _message;
            _done = true;
        };
    }

    static Outcome load(Assets& _service, const Assets::Names& _names, bool _withProgress = false)
    {
        Outcome outcome;
        bool done = false;
        // Stays an empty function unless progress is wanted, so most tests also cover a load
        // without a progress callback.
        Assets::ProgressCallback onProgress;
        if (_withProgress)
            onProgress = [&](const Assets::Paths& _loaded, const Assets::Names& _pending, double _total, double _bytes) {
                outcome.progress.push_back({_loaded, _pending, _total, _bytes});
            };
        _service.load(
            _names,
            [&](const Assets::Paths& _paths) {
                outcome.paths = _paths;
                done = true;
            },
            errorInto(outcome, done), onProgress);
        // Results arrive through pumped events, so the test has to keep pumping here. Either
        // callback sets done; which of them ran is read from the outcome.
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }

    static Outcome loadMetadata(Assets& _service, const Assets::Names& _names)
    {
        Outcome outcome;
        bool done = false;
        _service.loadMetadata(
            _names,
            [&](const std::map<std::string, Assets::Info>& _assets) {
                outcome.metadata = _assets;
                done = true;
            },
            errorInto(outcome, done));
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return outcome;
    }

    // A metadata answer listing the assets as {name, url, hash, size}.
    static std::string metadataAnswer(const std::vector<Assets::Info>& _assets)
    {
        util::JSON answer(util::JSON::Object);
        answer["assets"] = util::JSON(util::JSON::Array);
        // Present even when nothing failed: an answer without this list is refused as unparsable,
        // as MetadataAnswersThatFail shows.
        answer["failedAssets"] = util::JSON(util::JSON::Array);
        for (const Assets::Info& info : _assets) {
            util::JSON asset(util::JSON::Object);
            asset["name"] = info.name;
            asset["cdnURL"] = info.url;
            asset["hash"] = info.hash;
            // The size has to be a JSON number. The same value as a string, such as "1", makes the
            // service reject the answer.
            asset["size"] = util::detail::json_number::fromInteger(info.size);
            answer["assets"].asArray().push_back(asset);
        }
        return answer.toString(0);
    }

    // A fault for the file requests of the content server, which the range probe leaves alone.
    static backend::Fault fileFault()
    {
        backend::Fault fault;
        fault.method = "GET";
        return fault;
    }

    static std::vector<std::string> ranges()
    {
        // An unreadable list becomes one marker text that matches no expected list, so it cannot
        // pass for an empty one in the tests that expect no file request.
        return backend().assetRanges().value_or(std::vector<std::string>{"(unreadable)"});
    }

    std::shared_ptr<zcs::Session> m_session;
};

TEST_F(AssetsTest, LoadsInNameOrderWithProgressAndKeepsCheckedCopies)
{
    // The sizes add up to the 2450 bytes expected as the total below: 100 + 2000 + 300 + 50. They
    // differ from each other, so a report for the wrong asset would show in the running sum.
    const std::map<std::string, std::string> bytes = {
        {"a", randomBytes(100, 1)}, {"b", randomBytes(2000, 2)}, {"c", randomBytes(300, 3)}, {"d", randomBytes(50, 4)}};
    std::vector<Assets::Info> listed;
    for (const auto& [name, content] : bytes)
        listed.push_back({name, md5Of(content), backend().baseUrl() + put(name, content), int64_t(content.size())});
    // "d" is in the answer though nobody asked for it.
    ASSERT_TRUE(backend().addFault(kMetadataPath, answer(200, metadataAnswer(listed))));
    std::unique_ptr<Assets> assets = service();

    // The names are asked for out of order, so the order of the reports must come from the service
    // and not from the caller.
    const Outcome first = load(*assets, {"b", "a", "c"}, true);
    ASSERT_TRUE(first.paths) << first.message;
    ASSERT_EQ(first.paths->size(), 4u);
    for (const auto& [name, content] : bytes) {
        EXPECT_EQ(first.paths->at(name), appDataPath("assets_service/" + name));
        EXPECT_TRUE(readAsset(name) == content) << name;
        EXPECT_EQ(assets->getLocalChecksum(name), md5Of(content));
    }
    ASSERT_EQ(first.progress.size(), 4u);
    const Assets::Names order = {"a", "b", "c", "d"};
    double loadedBytes = 0;
    // A report comes before its asset counts as loaded, yet its byte count already includes that
    // asset. Report 0 has nothing loaded, all four names pending and 100 bytes; report 1 has "a"
    // loaded, three names pending and 2100 bytes; the last reaches 2450 with "d" still pending.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Progress& report = first.progress[i];
        loadedBytes += static_cast<double>(bytes.at(order[i]).size());
        EXPECT_EQ(report.loaded.size(), i) << "report " << i;
        EXPECT_EQ(report.pending, Assets::Names(order.begin() + static_cast<std::ptrdiff_t>(i), order.end()));
        EXPECT_EQ(report.total, 2450.0);
        EXPECT_EQ(report.bytes, loadedBytes);
    }

    // The copies serve: nothing is downloaded again.
    ASSERT_TRUE(backend().clearAssets());
    ASSERT_TRUE(backend().addFault(kMetadataPath, answer(200, metadataAnswer(listed))));
    const Outcome second = load(*assets, {"a", "b", "c"}, true);
    ASSERT_TRUE(second.paths) << second.message;
    EXPECT_EQ(second.paths, first.paths);
    // Copies found on disk are reported like downloads, one report for each asset.
    EXPECT_EQ(second.progress.size(), 4u);
    EXPECT_TRUE(ranges().empty());
}

TEST_F(AssetsTest, MetadataAnswersThatFail)
{
    // The first case has a usable "url" beside an empty "cdnURL": the empty one counts and is not
    // replaced by the other. A 404 means missing assets only when its body can be read as a
    // metadata answer; with plain text it is a parse error. The body of a 500 becomes the message
    // as it is.
    const struct {
        int status;
        std::string body;
        Assets::ErrorCode code;
        Assets::Names failed;
        std::string message;
    } cases[] = {
        {200, R"({"assets":[{"name":"a","cdnURL":"","url":"http://x/a","hash":"h","size":1}],"failedAssets":[]})",
         Assets::OTHER_ERROR, {}, "Received empty asset URL from server"},
        {200, R"({"assets":[{"name":"","url":"http://x/a","hash":"h","size":1}],"failedAssets":[]})",
         Assets::OTHER_ERROR, {}, "Received empty asset id from server"},
        {200, R"({"assets":[{"name":"a","url":"http://x/a","hash":"","size":1}],"failedAssets":[]})",
         Assets::OTHER_ERROR, {}, "Received empty hash from server"},
        {200, R"({"assets":[{"name":"a","url":"http://x/a","hash":"h","size":-1}],"failedAssets":[]})",
         Assets::OTHER_ERROR, {}, "Received asset size out of range from server"},
        {200, R"({"assets":[{"name":"a","url":"http://x/a","hash":"h","size":"1"}],"failedAssets":[]})",
         Assets::OTHER_ERROR, {}, "Could not parse Asset info response from server"},
        {200, R"({"assets":[]})", Assets::OTHER_ERROR, {}, "Could not parse failed Asset info response from server"},
        {404, R"({"assets":[],"failedAssets":["a"]})", Assets::ASSETS_NOT_FOUND, {"a"}, "Assets not found"},
        {404, "no such thing", Assets::OTHER_ERROR, {}, "Could not parse Asset info response from server"},
        {500, "broken", Assets::OTHER_ERROR, {}, "broken"},
    };
    std::unique_ptr<Assets> assets = service();
    for (const auto& c : cases) {
        // Planted anew for each case, as one load uses up one answer. The service stays the same,
        // so a failed load must also leave it fit for the next.
        ASSERT_TRUE(backend().addFault(kMetadataPath, answer(c.status, c.body)));
        const Outcome outcome = load(*assets, {"a", "b"});
        EXPECT_FALSE(outcome.paths) << c.body;
        EXPECT_EQ(outcome.code, c.code) << c.body;
        EXPECT_EQ(outcome.requested, (Assets::Names{"a", "b"})) << c.body;
        EXPECT_EQ(outcome.failed, c.failed) << c.body;
        EXPECT_EQ(outcome.message, c.message) << c.body;
    }
    // An empty answer is a load of nothing.
    ASSERT_TRUE(backend().addFault(kMetadataPath, answer(200, R"({"assets":[],"failedAssets":[]})")));
    const Outcome empty = load(*assets, {});
    ASSERT_TRUE(empty.paths) << empty.message;
    EXPECT_TRUE(empty.paths->empty());
}

TEST_F(AssetsTest, MetadataOfEachSegmentBackend)
{
    // The two contents differ in length, 10 and 20 bytes, so the size alone tells which version of
    // "s" the server chose.
    const std::string common = randomBytes(10, 5);
    const std::string gold = randomBytes(20, 6);
    put("s", common);
    put("s", gold, "gold");
    put("t", common);
    m_session->setProperty("segment", zcs::Variant("gold"));

    // Without a segment backend the session's segment is ignored and "s" has its common 10 bytes.
    // With one, "s" comes as the 20 bytes of "gold", while "t" has no such version and falls back
    // to the common one. An empty name list asks for all assets.
    const struct {
        int32_t backend;
        Assets::Names names;
        std::map<std::string, int64_t> sizes;
    } cases[] = {
        {Assets::SEGMENT_BACKEND_NONE, {"s"}, {{"s", 10}}},
        {Assets::SEGMENT_BACKEND_NONE, {}, {{"s", 10}, {"t", 10}}},
        {Assets::SEGMENT_BACKEND_DUSKREEL, {"s"}, {{"s", 20}}},
        {Assets::SEGMENT_BACKEND_DUSKREEL, {}, {{"s", 20}, {"t", 10}}},
        {Assets::SEGMENT_BACKEND_QUILLMAR, {"t", "s"}, {{"s", 20}, {"t", 10}}},
    };
    for (const auto& c : cases) {
        const Outcome outcome = loadMetadata(*service(false, c.backend), c.names);
        ASSERT_TRUE(outcome.metadata) << c.backend << ": " << outcome.message;
        std::map<std::string, int64_t> sizes;
        for (const auto& [name, info] : *outcome.metadata) {
            sizes[name] = info.size;
            EXPECT_EQ(info.name, name);
            EXPECT_EQ(info.hash, md5Of(info.size == 20 ? gold : common));
            // rfind() with start position 0 can only match at the beginning, so this checks that
            // the URL starts with the prefix.
            EXPECT_EQ(info.url.rfind(backend().baseUrl() + "/cdn/assets/", 0), 0u) << info.url;
        }
        EXPECT_EQ(sizes, c.sizes) << c.backend;
    }
    // The deprecated backend still answers like the other segment backend; its single use above
    // leaves one warning.
    EXPECT_EQ(logged("SEGMENT_BACKEND_QUILLMAR has been deprecated").size(), 1u);

    // An unknown backend passes the constructor and is reported through the error callback of the
    // request. A missing session, in contrast, already throws on construction.
    const Outcome unsupported = loadMetadata(*service(false, 7), {"s"});
    EXPECT_EQ(unsupported.code, Assets::OTHER_ERROR);
    EXPECT_EQ(unsupported.message, "Unsupported segment backend.");
    EXPECT_THROW(Assets(nullptr, Assets::SEGMENT_BACKEND_NONE), zcs::Exception);
}

TEST_F(AssetsTest, ResumesAPartialFileOfTheSameVersion)
{
    const std::string content = randomBytes(5000, 7);
    put("r", content);
    writeAsset("r.part", content.substr(0, 1000));
    // The record of a partial file holds the MD5 of the whole asset it belongs to, not of the
    // bytes present. Resuming depends on it being equal to the hash in the metadata.
    zcs::assets::Checksum::set("r.part", md5Of(content));

    const Outcome outcome = load(*service(true), {"r"});
    ASSERT_TRUE(outcome.paths) << outcome.message;
    EXPECT_EQ(ranges(), (std::vector<std::string>{"bytes=1000-5000"}));
    EXPECT_TRUE(readAsset("r") == content);
    // After success the checksum is recorded under the asset's own name, and both the partial file
    // and its record are gone.
    EXPECT_EQ(zcs::core::CloudSettings::get("assets#r"), md5Of(content));
    EXPECT_EQ(zcs::core::CloudSettings::get("assets#r.part"), "");
    EXPECT_FALSE(io::AppDataFileSystem::exists("assets_service/r.part"));
}

TEST_F(AssetsTest, APartialFileOfAnotherVersionIsNotResumed)
{
    const std::string content = randomBytes(5000, 8);
    put("r", content);
    writeAsset("r.part", "old bytes");
    // This record names a different version, so the bytes on disk must not be continued, whatever
    // they are.
    zcs::assets::Checksum::set("r.part", md5Of("older version"));

    const Outcome outcome = load(*service(true), {"r"});
    ASSERT_TRUE(outcome.paths) << outcome.message;
    // The empty string stands for a file request without a range, so the asset was fetched from
    // its first byte.
    EXPECT_EQ(ranges(), (std::vector<std::string>{""}));
    EXPECT_TRUE(readAsset("r") == content);
    // Left for the next interruption to replace.
    EXPECT_EQ(readAsset("r.part"), "old bytes");
}

TEST_F(AssetsTest, AnInterruptedDownloadResumesOnTheNextLoad)
{
    const std::string content = randomBytes(5000, 9);
    const std::string path = put("cut", content);
    backend::Fault cut = fileFault();
    // How much of the 2000 bytes reaches the disk before the break is not assumed. The test reads
    // the partial file, checks that it is a prefix of the content and builds the expected range
    // from its length.
    cut.cutAfter = 2000;
    ASSERT_TRUE(backend().addFault(path, cut));

    const Outcome interrupted = load(*service(true), {"cut"});
    EXPECT_EQ(interrupted.code, Assets::OTHER_ERROR);
    EXPECT_EQ(interrupted.failed, Assets::Names{"cut"});
    EXPECT_EQ(interrupted.message, "Unable to load");
    ASSERT_TRUE(io::AppDataFileSystem::isFile("assets_service/cut.part"));
    EXPECT_FALSE(io::AppDataFileSystem::exists("assets_service/cut"));
    const std::string partial = readAsset("cut.part");
    EXPECT_TRUE(content.compare(0, partial.size(), partial) == 0);
    // Recorded at the interruption, so that the next load can tell which version the partial file
    // belongs to.
    EXPECT_EQ(zcs::core::CloudSettings::get("assets#cut.part"), md5Of(content));

    // A new service object does the resuming, so everything it needs must come from the partial
    // file and the settings.
    const Outcome resumed = load(*service(true), {"cut"});
    ASSERT_TRUE(resumed.paths) << resumed.message;
    EXPECT_EQ(ranges(), (std::vector<std::string>{"", "bytes=" + std::to_string(partial.size()) + "-5000"}));
    EXPECT_EQ(md5Of(readAsset("cut")), md5Of(content));
}

TEST_F(AssetsTest, AResumptionTheServerRefusesStillEndsWithTheWholeFile)
{
    const struct {
        const char* name;
        backend::Fault fault;
        std::vector<std::string> ranges;
    } cases[] = {
        // A whole-file answer to the range request.
        {"ignored", [] { backend::Fault f = fileFault(); f.ignoreRange = true; return f; }(), {"bytes=1000-5000"}},
        // The failed range request never reaches the file route, the retry does.
        {"refused", [] { backend::Fault f = fileFault(); f.status = 503; return f; }(), {""}},
    };
    uint32_t seed = 10;
    for (const auto& c : cases) {
        const std::string content = randomBytes(5000, ++seed);
        // Also starts the range list afresh; otherwise the request of the first case would show up
        // in the list of the second.
        ASSERT_TRUE(backend().clearAssets());
        const std::string path = put(c.name, content);
        writeAsset(std::string(c.name) + ".part", content.substr(0, 1000));
        zcs::assets::Checksum::set(std::string(c.name) + ".part", md5Of(content));
        ASSERT_TRUE(backend().addFault(path, c.fault));

        const Outcome outcome = load(*service(true), {c.name});
        ASSERT_TRUE(outcome.paths) << c.name << ": " << outcome.message;
        // One entry in each case, for different reasons: the ignored range is answered within the
        // same transfer, which restarts the file, while the refused one needs a second request.
        // That second request succeeds because the planted 503 is spent on the first.
        EXPECT_EQ(ranges(), c.ranges) << c.name;
        EXPECT_TRUE(readAsset(c.name) == content) << c.name;
        EXPECT_FALSE(io::AppDataFileSystem::exists(std::string("assets_service/") + c.name + ".part")) << c.name;
    }
}

TEST_F(AssetsTest, DownloadsThatFailTheirChecksLeaveNoAssetFile)
{
    // The first two cases are wrong in length. The corrupted one has the right length, so only its
    // MD5 can give it away.
    const struct {
        const char* what;
        int64_t lengthDelta;
        bool corrupt;
    } cases[] = {{"one byte short", -1, false}, {"one byte long", 1, false}, {"corrupted", 0, true}};
    std::unique_ptr<Assets> assets = service();
    for (const auto& c : cases) {
        const std::string path = put("f", randomBytes(3000, 11));
        backend::Fault fault = fileFault();
        fault.lengthDelta = c.lengthDelta;
        fault.corrupt = c.corrupt;
        ASSERT_TRUE(backend().addFault(path, fault));

        const Outcome outcome = load(*assets, {"f"});
        EXPECT_EQ(outcome.code, Assets::OTHER_ERROR) << c.what;
        EXPECT_EQ(outcome.failed, Assets::Names{"f"}) << c.what;
        EXPECT_FALSE(io::AppDataFileSystem::exists("assets_service/f")) << c.what;
        // The temporary file has to go as well, not just the final name, or failed downloads would
        // pile up in the folder.
        EXPECT_FALSE(io::AppDataFileSystem::exists("assets_service/f.tmp")) << c.what;
        EXPECT_EQ(assets->getLocalChecksum("f"), "") << c.what;
    }
}

TEST_F(AssetsTest, ALocalCopyOfAnotherSizeOrWithoutItsFileIsNotUsed)
{
    const std::string content = randomBytes(1000, 12);
    const std::string path = put("l", content);
    std::unique_ptr<Assets> assets = service();
    ASSERT_TRUE(load(*assets, {"l"}).paths);
    // Built by hand to match the download in name, hash and size; getLocalPath() gives a path only
    // while the copy on disk agrees with it.
    const Assets::Info info{"l", md5Of(content), backend().baseUrl() + path, 1000};
    EXPECT_EQ(assets->getLocalPath(info), appDataPath("assets_service/l"));

    // The recorded checksum still matches, the length does not.
    writeAsset("l", content + "x");
    // The first load has already fetched this path once. After the reset a count of 1 means
    // exactly one new download for the copy that is now 1001 bytes long.
    ASSERT_TRUE(backend().resetRequestCounts());
    ASSERT_TRUE(load(*assets, {"l"}).paths);
    EXPECT_EQ(backend().requestCount(path), 1);
    EXPECT_TRUE(readAsset("l") == content);

    io::AppDataFileSystem::remove("assets_service/l");
    EXPECT_EQ(assets->getLocalChecksum("l"), "");
    EXPECT_EQ(assets->getLocalPath(info), "");
}

TEST_F(AssetsTest, TheFirstFailingAssetEndsTheLoad)
{
    put("a", randomBytes(10, 13));
    const std::string failing = put("b", randomBytes(10, 14));
    const std::string never = put("c", randomBytes(10, 15));
    ASSERT_TRUE(backend().addFault(failing, answer(404, "gone")));

    // Loading goes by name, so "a" is stored, "b" fails and "c" is never requested. The error
    // still lists the requested names in the caller's order, and the copy of "a" stays although
    // the load as a whole failed.
    const Outcome outcome = load(*service(), {"c", "b", "a"});
    EXPECT_EQ(outcome.code, Assets::OTHER_ERROR);
    EXPECT_EQ(outcome.requested, (Assets::Names{"c", "b", "a"}));
    EXPECT_EQ(outcome.failed, Assets::Names{"b"});
    EXPECT_EQ(backend().requestCount(never), 0);
    EXPECT_TRUE(io::AppDataFileSystem::isFile("assets_service/a"));
    EXPECT_EQ(logged("Unable to load file : b").size(), 1u);
}

TEST_F(AssetsTest, NamesThatLeaveTheFolderAreRefused)
{
    const std::string content = randomBytes(10, 16);
    const std::string url = backend().baseUrl() + put("x", content);
    std::unique_ptr<Assets> assets = service(true);
    // The last name is given its length of 3 so that the zero byte stays inside it; from the
    // literal alone it would be the harmless name "n".
    for (const std::string& name : std::vector<std::string>{"../x", "/etc/x", "a\\b", std::string("n\0x", 3)}) {
        // URL, hash and size all fit a real file on the server, so the name is the only reason
        // left to refuse the asset. The name comes from the answer alone, as the load asks for no
        // names.
        ASSERT_TRUE(backend().addFault(kMetadataPath, answer(200, metadataAnswer({{name, md5Of(content), url, 10}}))));
        const Outcome outcome = load(*assets, {});
        EXPECT_EQ(outcome.code, Assets::OTHER_ERROR);
        EXPECT_EQ(outcome.failed, Assets::Names{name});
        EXPECT_EQ(assets->getLocalPath({name, md5Of(content), url, 10}), "");
    }
    // At least one message for each of the four names. The exact number is left open because every
    // name is tried twice, by load() and by getLocalPath().
    EXPECT_EQ(logged("Refused the asset name").size() >= 4, true);
    // This is where "../x" would land when resolved from assets_service.
    EXPECT_FALSE(io::BasicFileSystem::exists(appDataPath("x")));
    EXPECT_FALSE(io::BasicFileSystem::exists("/etc/x"));
    EXPECT_TRUE(ranges().empty());
}

TEST_F(AssetsTest, AServiceDestroyedDuringALoadCallsNothingBack)
{
    const std::string path = put("slow", randomBytes(100, 17));
    backend::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(backend().addFault(path, slow));
    // Declared outside the block, since the callbacks refer to it and it is read after the service
    // is gone.
    bool called = false;
    {
        std::unique_ptr<Assets> assets = service();
        assets->load({"slow"}, [&](const Assets::Paths&) { called = true; },
                     [&](const Assets::Names&, const Assets::Names&, Assets::ErrorCode, const std::string&) {
                         called = true;
                     });
        // Without host updates, so nothing reported can be delivered before the end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (backend().requestCount(path) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The server has the request but holds its answer back for 300 ms, so leaving this block
        // destroys the service in the middle of the transfer. If the request never arrived, the
        // test stops here instead of passing for the wrong reason.
        ASSERT_EQ(backend().requestCount(path), 1);
    }
    // Past the answer's delay, so a report it wrongly set off would show.
    pumpFor(std::chrono::milliseconds(slow.delayMs + 500));
    EXPECT_FALSE(called);
}

} // namespace
