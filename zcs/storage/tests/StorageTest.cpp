/*
 * Checks the storage from its plain key and value conversions up to whole stores and reads against
 * a test backend. The plain tests call the wire and hash cache functions directly; the fixture's
 * tests drive a Storage through the set() and get() helpers, which pump until a callback has
 * filled an Outcome. What the server holds and which stores reached it are then read over control
 * paths, and the client's cached hash with loadHash(). Where a test needs a particular failure, it
 * adds a fault on the state path before the call that is to meet it.
 */
#include "backend/Endpoints.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/util/BaseN.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Lzma.h"
#include "zcs/core/tests/CloudServiceFixture.h"
#include "zcs/session/LocalStorage.h"
#include "zcs/storage/HashCache.h"
#include "zcs/storage/Storage.h"
#include "zcs/storage/StorageWire.h"

#include <json/json.h>

#include <sys/stat.h>

#include <optional>

namespace {

using zcs::Storage;

// Stores POST to this path and reads GET it, so a fault added for it can meet either one unless
// onlyFor() names the method.
const char* const kStatePath = "/storage/1.0/state";

// Text that does not parse gives a null value, whose members read as null too, so a bad control
// answer ends in a failed expectation and not in a crash.
Json::Value parse(const std::string& _text)
{
    return backend::parseJson(_text).value_or(Json::Value());
}

// What one call reported.
struct Outcome {
    int successes = 0;
    std::optional<std::string> value;
    std::vector<Storage::ErrorCode> errors;
    std::string key; // as the callbacks had it

    // Counts both kinds of report, so a wait on it ends at the first one. A further report is
    // still recorded and shows up in successes or errors.
    bool done() const { return successes + errors.size() > 0; }
};

// What a resolver was asked, and what it answers.
struct Resolution {
    std::string answer;
    std::vector<std::vector<std::string>> asked;

    // The function holds a pointer to this object, so the Resolution must outlive the store it is
    // passed to. Questions add up in asked over several stores, which lets a test show that a
    // later store asked nothing.
    Storage::Resolver resolver()
    {
        return [this](const std::string& _key, const std::string& _local, const std::string& _server) {
            asked.push_back({_key, _local, _server});
            return answer;
        };
    }
};

// An identity whose player id would name a file outside the data folder.
class StrayIdentity : public zcs::IdentitySessionBase {
public:
    explicit StrayIdentity(std::string _id) : m_id(std::move(_id)) {}
    std::vector<std::string> decorateRequest() override { return {}; }
    // Returned just as given, separators and NUL bytes included, so the storage itself has to deal
    // with the raw id when it names the hash cache.
    std::string getPlayerId() override { return m_id; }
    std::string getUserId() override { return m_id; }
    std::string getAccessToken() override { return "token"; }
    const zcs::IdentitySessionParameters& getParameters() override { return m_parameters; }

private:
    std::string m_id;
    zcs::IdentitySessionParameters m_parameters;
};

class StorageTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        // Tests below address the recorded stores by position and expect their first store to meet
        // no older value, so whatever an earlier test left on the backend has to go first.
        const auto result = backend().client()->Delete("/_control/storage");
        ASSERT_TRUE(result && result->status == 204);
    }

    static Outcome set(Storage& _storage, const std::string& _key, const std::string& _value,
                       Storage::Resolver _resolver = nullptr, Storage::UploadMode _mode = Storage::SDKv1)
    {
        // The callbacks write to this local by reference, so the waiting must come before the
        // return. Thanks to the extra 20 ms of pumping, a count of 1 means that the callback ran
        // once, and not just that it ran.
        Outcome outcome;
        _storage.set(
            _key, _value,
            [&](const std::string& _calledKey) {
                ++outcome.successes;
                outcome.key = _calledKey;
            },
            [&](const std::string& _calledKey, Storage::ErrorCode _code) {
                outcome.errors.push_back(_code);
                outcome.key = _calledKey;
            },
            std::move(_resolver), _mode);
        EXPECT_TRUE(pumpUntil([&] { return outcome.done(); }));
        pumpFor(std::chrono::milliseconds(20)); // nothing more may come
        return outcome;
    }

    static Outcome get(Storage& _storage, const std::string& _key)
    {
        // The value is filled only by the success callback. Comparing it with a text therefore
        // also proves that the read succeeded, as an empty optional equals no string.
        Outcome outcome;
        _storage.get(
            _key,
            [&](const std::string& _calledKey, const std::string& _value) {
                ++outcome.successes;
                outcome.key = _calledKey;
                outcome.value = _value;
            },
            [&](const std::string& _calledKey, Storage::ErrorCode _code) {
                outcome.errors.push_back(_code);
                outcome.key = _calledKey;
            });
        EXPECT_TRUE(pumpUntil([&] { return outcome.done(); }));
        return outcome;
    }

    // The form of each store the backend took.
    static Json::Value storeRequests()
    {
        // Only stores are listed, from this client or from otherDeviceStores(). A read made
        // between two stores takes no place in the list, which matters to tests that index it.
        const auto result = backend().client()->Get("/_control/storage/requests");
        return parse(result ? result->body : "")["requests"];
    }

    // The value the backend keeps under the stored key, if any.
    static std::optional<Json::Value> kept(const std::string& _storedKey)
    {
        // Entries are matched by the stored key alone, not by player, so the first one with that
        // key is returned. The argument must be in its sent form, such as "_5Bmy_5D" for "[my]"
        // under the Escaped format.
        const auto result = backend().client()->Get("/_control/storage");
        const Json::Value values = parse(result ? result->body : "")["values"];
        for (const Json::Value& value : values) {
            if (value["key"] == _storedKey)
                return value;
        }
        return std::nullopt;
    }

    // A store of another device of the player: forced, as it is.
    static void otherDeviceStores(zcs::Session& _session, const std::string& _storedKey, const std::string& _value)
    {
        // Goes past the Storage under test, so the client's cached hash stays at the older value
        // and its next unforced store is refused with 409. The empty hash is accepted here because
        // the store is forced. A failed ASSERT leaves only this helper; the calling test runs on.
        const httplib::Headers headers = {{backend::kAccessTokenHeader, _session.getAccessToken()}};
        const httplib::Params form = {
            {"key", _storedKey}, {"value", _value}, {"encoding", "SDKv1"}, {"hash", ""}, {"force", "true"}};
        const auto result = backend().client()->Post(kStatePath, headers, form);
        ASSERT_TRUE(result && result->status == 200);
    }

    static std::string cacheName(zcs::Session& _session)
    {
        // Has to be the name the storage gives its cache file. With another name loadHash() would
        // look into a different file and the hash checks would fail.
        return "hivelet_storage_hashes_" + _session.getPlayerId();
    }
};

// Needed when one call makes requests of both kinds: resolving a conflict sends POST, GET and POST
// to the same path, and the fault must hit the right one.
backend::Fault onlyFor(const char* _method, backend::Fault _fault)
{
    _fault.method = _method;
    return _fault;
}

} // namespace

TEST(StorageKeys, FormatsPrefixAndEscapeAsTheyShould)
{
    // Format 7 has no enumerator and takes the default branch, which escapes. The underscore is
    // escaped as well, so "a_b c" becomes "a_5Fb_20c". The last key is built with its length,
    // because a plain literal would end at the NUL; its bytes 01 and 00 give "_1" and "_0",
    // without padding.
    const struct {
        uint32_t format;
        std::string key;
        std::string stored;
    } cases[] = {
        {1, "pksf", "[my]/[client]/pksf"},
        {1, "a/b", "[my]/[client]/a_2Fb"},
        {0, "[my]/[client]/pksf", "[my]/[client]/pksf"},
        {0, "a b.c\xC3\xA4", "a b.c\xC3\xA4"},
        {2, "[my]", "_5Bmy_5D"},
        {2, "\xC3\xA4", "_FFFFFFC3_FFFFFFA4"},
        {2, "my.key", "my_2Ekey"},
        {7, "a_b c", "a_5Fb_20c"},
        {2, std::string("\x01\0z", 3), "_1_0z"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(zcs::storage::storedKey(entry.key, Storage::KeyFormat(entry.format)), entry.stored) << entry.key;
}

TEST(StorageValues, TravelAsGivenOrPackedAndBase64Url)
{
    const std::string value = "{\"level\": 12, \"name\": \"Bird & Co = \xC3\xA4\"}\n";
    EXPECT_EQ(zcs::storage::encodeValue(value, Storage::SDKv1), value);
    EXPECT_STREQ(zcs::storage::encodingName(Storage::SDKv1), "SDKv1");
    // Mode 0 has no enumerator, yet the enum's fixed underlying type makes the cast valid; it must
    // travel just as SDKv2 does.
    for (const Storage::UploadMode mode : {Storage::UploadMode(0), Storage::SDKv2}) {
        EXPECT_STREQ(zcs::storage::encodingName(mode), "SDKv2");
        const std::string sent = zcs::storage::encodeValue(value, mode);
        // The header takes 5 + 8 = 13 bytes. Its first byte 0x5D is 93, that is (2 * 5 + 0) * 9 +
        // 3 for pb, lp and lc, and the next four, 00 40 00 00, read as 0x4000 or 16384.
        const std::string packed = util::Base64Url::decode(sent);
        ASSERT_GE(packed.size(), 13u);
        // lc 3, lp 0, pb 2 and a 16 KiB dictionary, then the length in 8 little-endian bytes.
        EXPECT_EQ(packed.substr(0, 5), std::string("\x5D\x00\x40\x00\x00", 5));
        std::string length(8, '\0');
        // The text is 40 bytes long, so its size fits the lowest length byte and the other seven
        // stay zero. A test value of 256 bytes or more would need the higher bytes filled too.
        length[0] = static_cast<char>(value.size());
        EXPECT_EQ(packed.substr(5, 8), length);
        EXPECT_EQ(zcs::storage::decodeValue(sent, "SDKv2"), value);
        EXPECT_EQ(zcs::storage::decodeValue(sent, ""), value) << "no encoding reads as SDKv2";
    }
    // With SDKv1 the value is not looked at, so text outside the base64url alphabet comes back
    // unchanged.
    EXPECT_EQ(zcs::storage::decodeValue("*not base64*", "SDKv1"), "*not base64*");
}

TEST(StorageValues, WhatDoesNotDecodeIsInvalidData)
{
    // The payload declares 5003 bytes, and the variants below each spoil one thing. Cutting it in
    // half leaves too little data for that length. A first byte of 0xFF is no valid property byte,
    // as the highest is (4 * 5 + 4) * 9 + 8 = 224.
    const std::string packed = zcs::core::lzmaCompress(std::string(5000, 'x') + "end");
    std::string unknownLength = packed;
    // Bytes 5 to 12 hold the length, and all ones is the LZMA header's mark for an unknown length,
    // which must be refused here.
    std::fill(unknownLength.begin() + 5, unknownLength.begin() + 13, '\xff');
    std::string overCap = packed;
    // Byte 12 is the highest of the little-endian length, so 1 there raises the declared length
    // from 5003 to 2^56 + 5003.
    overCap[12] = '\x01';
    const std::string undecodable[] = {
        "*not base64*",
        util::Base64Url::encode("short"),
        util::Base64Url::encode(packed.substr(0, packed.size() / 2)),
        util::Base64Url::encode(unknownLength),
        util::Base64Url::encode(overCap),
        util::Base64Url::encode("\xff" + packed.substr(1)),
    };
    for (const std::string& value : undecodable) {
        // Only zcs::Exception is caught. An exception of another type from the base64 or LZMA code
        // would leave the test and fail it, which checks that decodeValue() converts them.
        try {
            zcs::storage::decodeValue(value, "SDKv2");
            ADD_FAILURE() << "decoded " << value.substr(0, 40);
        } catch (const zcs::Exception& error) {
            EXPECT_EQ(error.getCode(), zcs::storage::kInvalidDataCode);
        }
    }
}

TEST(StorageHashCache, KeepsOtherMembersAndStartsAnewFromWhatDoesNotParse)
{
    const std::string name = "hivelet_storage_hashes_cache-test";
    // The results are compared as exact text, so they also fix the written form: no spaces, and
    // members in sorted order, as "other" moves behind "hashes" in the second case. A "hashes"
    // member that is no object is replaced, while a hash that is no text loads as empty.
    const struct {
        std::string before;
        std::string loaded; // the hash of "k" before
        std::string after;  // after saving "h" for "k"
    } cases[] = {
        {"", "", R"({"hashes":{"k":"h"}})"},
        {R"({"other":[1],"hashes":{"a":"x","k":"old"}})", "old", R"({"hashes":{"a":"x","k":"h"},"other":[1]})"},
        {R"({"hashes":["k"]})", "", R"({"hashes":{"k":"h"}})"},
        {R"({"hashes":{"k":7}})", "", R"({"hashes":{"k":"h"}})"},
        {"not json", "", R"({"hashes":{"k":"h"}})"},
        {"[1,2]", "", "[1,2]"}, // not an object: left alone
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.before);
        zcs::LocalStorage(name).setData(entry.before);
        // Must come before the save, which replaces the very entry whose earlier state is checked
        // here.
        EXPECT_EQ(zcs::storage::loadHash(name, "k"), entry.loaded);
        zcs::storage::saveHash(name, "k", "h");
        EXPECT_EQ(zcs::LocalStorage(name).getData(), entry.after);
    }

    zcs::LocalStorage(name).setData(R"({"hashes":{"a":"x","k":"h"},"other":1})");
    zcs::storage::deleteLocalKey(name, "k");
    EXPECT_EQ(zcs::LocalStorage(name).getData(), R"({"hashes":{"a":"x"},"other":1})");
    // Deleting a key that is no longer there must leave the file's text as it was.
    zcs::storage::deleteLocalKey(name, "k");
    EXPECT_EQ(zcs::LocalStorage(name).getData(), R"({"hashes":{"a":"x"},"other":1})");
}

TEST_F(StorageTest, StoresSendTheHashTheServerGaveLast)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    Storage storage(session, Storage::PlayerScoped);
    // Form delimiters, a line break and UTF-8 survive the form.
    const std::string first = "a=1&b=2\r\nc\xC3\xA4+%20";
    // Nothing is cached for this key yet, so the store goes out with an empty hash and without
    // force, as the first recorded request shows further down.
    const Outcome stored = set(storage, "pksf", first);
    EXPECT_EQ(stored.successes, 1);
    EXPECT_EQ(stored.key, "pksf") << "callbacks get the caller's key";
    const std::optional<Json::Value> onServer = kept("[my]/[client]/pksf");
    ASSERT_TRUE(onServer);
    EXPECT_EQ((*onServer)["value"], first);
    EXPECT_EQ((*onServer)["encoding"], "SDKv1");
    const std::string firstHash = (*onServer)["hash"].asString();
    // The cache is keyed by the stored key with its prefix, not by the "pksf" the caller passed.
    EXPECT_EQ(zcs::storage::loadHash(cacheName(*session), "[my]/[client]/pksf"), firstHash);
    EXPECT_EQ(get(storage, "pksf").value, first);

    // Changes value and encoding under the same key. It succeeds without a resolver because the
    // hash cached from the first store is sent and still matches the server's.
    EXPECT_EQ(set(storage, "pksf", "second", nullptr, Storage::SDKv2).successes, 1);
    const Json::Value requests = storeRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Form fields travel as text, so force is compared with "false" and "true" below and not with
    // a boolean.
    for (const char* member : {"key", "encoding", "hash", "force"})
        EXPECT_TRUE(requests[0][member].isString()) << member;
    EXPECT_EQ(requests[0]["valueBytes"].asUInt64(), first.size()) << "the size, not the value";
    EXPECT_EQ(requests[0]["hash"], "");
    EXPECT_EQ(requests[0]["force"], "false");
    EXPECT_EQ(requests[1]["hash"], firstHash);
    EXPECT_EQ(requests[1]["encoding"], "SDKv2");
    EXPECT_EQ(requests[1]["key"], "[my]/[client]/pksf");

    // The reader is not told the mode: get() takes the encoding from the answer, so a value stored
    // as SDKv2 comes back unpacked.
    const Outcome read = get(storage, "pksf");
    EXPECT_EQ(read.value, "second");
    EXPECT_EQ(read.key, "pksf");

    // A second storage on the same session with another format. Its "[my]" is an ordinary key and
    // gets escaped, whereas PlayerScoped puts its own "[my]" in front unescaped.
    Storage escaped(session, Storage::Escaped);
    EXPECT_EQ(set(escaped, "[my]", "v").successes, 1);
    EXPECT_TRUE(kept("_5Bmy_5D"));
    EXPECT_EQ(get(escaped, "[my]").value, "v");
}

TEST_F(StorageTest, ReadAnswersAreDecodedOrReportedAndTheirHashKeptFirst)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    Storage storage(session, Storage::AsGiven);
    const std::string packed = util::Base64Url::encode(zcs::core::lzmaCompress("cloud copy"));
    // The answer has a hash and a value but no encoding, and the value is really packed, so only
    // unpacking it gives "cloud copy".
    ASSERT_TRUE(backend().addFault(kStatePath, answer(200, R"([{"hash":"h1","value":")" + packed + R"("}])")));
    EXPECT_EQ(get(storage, "k").value, "cloud copy") << "no encoding reads as SDKv2";

    ASSERT_TRUE(backend().addFault(kStatePath, answer(200, R"([{"hash":"h2","value":"*","encoding":"SDKv2"}])")));
    // The value "*" is no base64url, so the read fails, yet the next line finds "h2" cached: the
    // hash is saved before the value is decoded.
    EXPECT_EQ(get(storage, "k").errors, std::vector<Storage::ErrorCode>{Storage::InvalidData});
    EXPECT_EQ(zcs::storage::loadHash(cacheName(*session), "k"), "h2");

    backend::Fault dropped;
    dropped.drop = true;
    // The 200 rows each break one rule of the answer's shape: no element, two elements, no array
    // around the object, a hash that is a number, no value, an encoding that is a number, and no
    // JSON. The others give a status or drop the connection.
    const struct {
        backend::Fault fault;
        Storage::ErrorCode code;
    } failures[] = {
        {answer(200, "[]"), Storage::InvalidData},
        {answer(200, R"([{"hash":"a","value":"x"},{"hash":"b","value":"y"}])"), Storage::InvalidData},
        {answer(200, R"({"hash":"a","value":"x"})"), Storage::InvalidData},
        {answer(200, R"([{"hash":1,"value":"x"}])"), Storage::InvalidData},
        {answer(200, R"([{"hash":"a"}])"), Storage::InvalidData},
        {answer(200, R"([{"hash":"a","value":"x","encoding":2}])"), Storage::InvalidData},
        {answer(200, "not json"), Storage::InvalidData},
        {answer(404, ""), Storage::NotFound},
        {answer(400, ""), Storage::BadRequest},
        {answer(409, ""), Storage::Conflict},
        {answer(503, ""), Storage::OtherError},
        {dropped, Storage::ConnectionFailed},
    };
    for (const auto& failure : failures) {
        ASSERT_TRUE(backend().addFault(kStatePath, failure.fault));
        EXPECT_EQ(get(storage, "k").errors, std::vector<Storage::ErrorCode>{failure.code})
            << failure.fault.status << " " << failure.fault.body.value_or("");
    }
    // No fault is added here, so the 404 is the backend's own answer for a key it does not hold.
    EXPECT_EQ(get(storage, "never stored").errors, std::vector<Storage::ErrorCode>{Storage::NotFound});
}

TEST_F(StorageTest, StoreAnswersAndBadArgumentsAreReported)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    Storage storage(session, Storage::AsGiven);
    backend::Fault dropped;
    dropped.drop = true;
    // A store answer needs only a hash, so its malformed rows are an empty array and a hash that
    // is a number. No resolver is passed in this test.
    const struct {
        backend::Fault fault;
        Storage::ErrorCode code;
    } failures[] = {
        {answer(200, "[]"), Storage::InvalidData},
        {answer(200, R"([{"hash":3}])"), Storage::InvalidData},
        {answer(500, ""), Storage::OtherError},
        {answer(400, ""), Storage::BadRequest},
        {dropped, Storage::ConnectionFailed},
    };
    for (const auto& failure : failures) {
        ASSERT_TRUE(backend().addFault(kStatePath, failure.fault));
        EXPECT_EQ(set(storage, "k", "v").errors, std::vector<Storage::ErrorCode>{failure.code})
            << failure.fault.status << " " << failure.fault.body.value_or("");
    }

    // The count starts anew so that the zero below speaks for these three calls alone: empty
    // arguments are reported through the error callback without a request being sent.
    ASSERT_TRUE(backend().resetRequestCounts());
    EXPECT_EQ(set(storage, "", "v").errors, std::vector<Storage::ErrorCode>{Storage::BadRequest});
    EXPECT_EQ(set(storage, "k", "").errors, std::vector<Storage::ErrorCode>{Storage::BadRequest});
    EXPECT_EQ(get(storage, "").errors, std::vector<Storage::ErrorCode>{Storage::BadRequest});
    EXPECT_EQ(backend().requestCount(kStatePath), 0);

    // The constructor itself has to throw, so the line after it is reached only if a null identity
    // was accepted.
    try {
        Storage none(nullptr, Storage::AsGiven);
        ADD_FAILURE() << "an empty identity was taken";
    } catch (const zcs::Exception& error) {
        EXPECT_STREQ(error.what(), "Storage: Identity is null.");
    }
}

TEST_F(StorageTest, AConflictIsResolvedWithTheServersValueAndStoredWithForce)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    Storage storage(session, Storage::PlayerScoped);
    ASSERT_EQ(set(storage, "pksf", "first").successes, 1);
    // Replaces the value behind the client's back. The cache still holds the hash of "first", so
    // the store of "mine" sends an outdated hash and is refused.
    otherDeviceStores(*session, "[my]/[client]/pksf", "theirs");

    // The resolver should be asked once, with the caller's key "pksf" and not the prefixed one,
    // then the local and the server's value. Neither of those is kept in the end, only its answer
    // "merged".
    Resolution resolution{"merged", {}};
    const Outcome outcome = set(storage, "pksf", "mine", resolution.resolver());
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(resolution.asked, (std::vector<std::vector<std::string>>{{"pksf", "mine", "theirs"}}));
    EXPECT_EQ((*kept("[my]/[client]/pksf"))["value"], "merged");
    const Json::Value requests = storeRequests();
    ASSERT_EQ(requests.size(), 4u); // first, theirs, refused, forced
    EXPECT_EQ(requests[2]["force"], "false");
    EXPECT_EQ(requests[3]["force"], "true");
    EXPECT_EQ(requests[3]["valueBytes"].asUInt64(), std::string("merged").size());
    // The read recorded the server's hash; the forced store's answer replaced it.
    EXPECT_EQ(zcs::storage::loadHash(cacheName(*session), "[my]/[client]/pksf"),
              (*kept("[my]/[client]/pksf"))["hash"].asString());

    // Without a resolver the conflict is the caller's.
    otherDeviceStores(*session, "[my]/[client]/pksf", "theirs again");
    // The hash cached from the forced store is outdated again after the other device's store, so
    // this one is refused too and Conflict goes straight to the caller.
    EXPECT_EQ(set(storage, "pksf", "mine").errors, std::vector<Storage::ErrorCode>{Storage::Conflict});
}

TEST_F(StorageTest, AKeyGoneFromTheServerIsForgottenOrStoredAgainAsTheResolverSays)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    Storage storage(session, Storage::AsGiven);
    // The two rounds share the key "k". The second can begin with a plain store because the first
    // leaves neither a value on the server nor a cached hash. Inside the loop this name hides the
    // fixture's answer() function.
    for (const std::string answer : {"", "again"}) {
        SCOPED_TRACE(answer);
        ASSERT_EQ(set(storage, "k", "first").successes, 1);
        // The conflict depends on this hash: without one, the next store would go out like a first
        // store and the resolver would not be asked.
        ASSERT_FALSE(zcs::storage::loadHash(cacheName(*session), "k").empty());
        const auto deleted = backend().client()->Delete("/_control/storage/value?player=" + session->getPlayerId() +
                                                        "&key=k");
        ASSERT_TRUE(deleted && deleted->status == 204);

        Resolution resolution{answer, {}};
        const Outcome outcome = set(storage, "k", "second", resolution.resolver());
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_TRUE(outcome.errors.empty());
        // With the key gone there is no server value to pass, so the resolver gets the empty text
        // as its third argument.
        EXPECT_EQ(resolution.asked, (std::vector<std::vector<std::string>>{{"k", "second", ""}}));
        const std::optional<Json::Value> onServer = kept("k");
        // An empty answer stores nothing and drops the cached hash, and still counts as a success.
        // Otherwise "again" is stored and the cache takes the new hash from that store's answer.
        if (answer.empty()) {
            EXPECT_FALSE(onServer);
            EXPECT_EQ(zcs::storage::loadHash(cacheName(*session), "k"), "");
        } else {
            ASSERT_TRUE(onServer);
            EXPECT_EQ((*onServer)["value"], "again");
            EXPECT_EQ(zcs::storage::loadHash(cacheName(*session), "k"), (*onServer)["hash"].asString());
        }
    }
}

TEST_F(StorageTest, AConflictOnTheForcedStoreIsReportedNotResolvedAgain)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    Storage storage(session, Storage::AsGiven);
    ASSERT_EQ(set(storage, "k", "first").successes, 1);
    backend::Fault conflict = onlyFor("POST", answer(409, ""));
    // One 409 for the first store and one for the forced store. The read between them is a GET, so
    // it passes the fault and gets "first" from the backend.
    conflict.times = 2;
    ASSERT_TRUE(backend().addFault(kStatePath, conflict));
    Resolution resolution{"merged", {}};
    const Outcome outcome = set(storage, "k", "second", resolution.resolver());
    EXPECT_EQ(outcome.errors, std::vector<Storage::ErrorCode>{Storage::Conflict});
    EXPECT_EQ(outcome.successes, 0);
    // A single question shows that the second 409 ended the store and did not start another round
    // of reading and resolving.
    EXPECT_EQ(resolution.asked.size(), 1u);

    // A read that fails otherwise ends the store with its code.
    ASSERT_TRUE(backend().addFault(kStatePath, onlyFor("POST", answer(409, ""))));
    ASSERT_TRUE(backend().addFault(kStatePath, onlyFor("GET", answer(503, ""))));
    EXPECT_EQ(set(storage, "k", "third", resolution.resolver()).errors,
              std::vector<Storage::ErrorCode>{Storage::OtherError});
    // The count is still 1 from the store before: when the read after a conflict fails with 503,
    // the resolver is not called at all.
    EXPECT_EQ(resolution.asked.size(), 1u);
}

TEST_F(StorageTest, DeletingTheStorageWithARequestOutDeliversNothing)
{
    const std::shared_ptr<zcs::Session> session = restoredSession();
    backend::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(backend().addFault(kStatePath, slow));
    // Declared outside the block because the callbacks refer to it, so it has to outlive the
    // storage for a late callback to be noticed.
    Outcome outcome;
    {
        Storage storage(session, Storage::AsGiven);
        storage.set(
            "k", "v", [&](const std::string&) { ++outcome.successes; },
            [&](const std::string&, Storage::ErrorCode _code) { outcome.errors.push_back(_code); }, nullptr,
            Storage::SDKv1);
    }
    // The answer is held back for 300 ms, so pumping for 500 ms goes well past its arrival. A
    // shorter wait could pass merely because the answer was not there yet.
    pumpFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(outcome.done());
}

TEST_F(StorageTest, APlayerIdThatIsNoSafeFileNameIsRefused)
{
    // Covers a parent folder, both kinds of slash and an embedded NUL, which needs the explicit
    // length of 3 to get into the string.
    for (const std::string& id : {std::string("../stray"), std::string("a/b"), std::string("a\\b"),
                                 std::string("a\0b", 3)}) {
        Storage storage(std::make_shared<StrayIdentity>(id), Storage::AsGiven);
        ASSERT_TRUE(backend().resetRequestCounts());
        EXPECT_EQ(set(storage, "k", "v").errors, std::vector<Storage::ErrorCode>{Storage::OtherError});
        EXPECT_EQ(get(storage, "k").errors, std::vector<Storage::ErrorCode>{Storage::OtherError});
        // Counted after both calls, so neither the store nor the read sent a request. The player
        // id is refused before anything reaches the server.
        EXPECT_EQ(backend().requestCount(kStatePath), 0);
    }
    EXPECT_FALSE(logged("No hash cache").empty());
    // The struct keyword is needed because a function of the same name hides the type.
    struct stat status {};
    // A result other than 0 means there is no such file. The first path is the cache name with the
    // id joined to it, the second is where the id alone would lead, next to the data folder.
    EXPECT_NE(stat((io::getAppDataPathCopy() + "/hivelet_storage_hashes_../stray").c_str(), &status), 0);
    EXPECT_NE(stat((io::getAppDataPathCopy() + "/../stray").c_str(), &status), 0);
}
