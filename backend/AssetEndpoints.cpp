#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace backend {

namespace {

constexpr std::size_t kAssetChunkSize = 65536;
// Uploads stay in memory: the most one may bring.
constexpr std::size_t kUploadLimit = 64u << 20;
const char* const kCdnPrefix = "/cdn/assets/";

std::string md5Hex(const std::string& _bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(_bytes.data(), _bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// Asset names may hold anything; in a URL path all but unreserved characters and
// "/" are escaped.
std::string escapedPath(const std::string& _name)
{
    std::string escaped;
    char hex[4];
    for (const unsigned char c : _name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            escaped += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            escaped += hex;
        }
    }
    return escaped;
}

// Shared, so answers send the uploaded bytes without copying them.
struct AssetFile {
    std::shared_ptr<const std::string> bytes;
    std::string hash;
};

// Uploaded assets in memory, up to a limit: per name a version for every player
// and versions for players of one segment (the "segment" profile attribute).
class AssetLibrary {
public:
    explicit AssetLibrary(std::size_t _limit) : m_limit(_limit) {}

    std::size_t limit() const { return m_limit; }

    // Nothing when the library would grow past its limit.
    std::optional<AssetFile> put(const std::string& _name, const std::string& _segment, std::string _bytes)
    {
        AssetFile file{std::make_shared<const std::string>(std::move(_bytes)), ""};
        file.hash = md5Hex(*file.bytes);
        std::lock_guard lock(m_mutex);
        AssetFile& version = m_versions[_name][_segment];
        const std::size_t replaced = version.bytes ? version.bytes->size() : 0;
        if (file.bytes->size() > m_limit - (m_size - replaced)) {
            if (!version.bytes)
                m_versions[_name].erase(_segment);
            if (m_versions[_name].empty())
                m_versions.erase(_name);
            return std::nullopt;
        }
        m_size = m_size - replaced + file.bytes->size();
        version = file;
        return file;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_versions.clear();
        m_ranges.clear();
        m_size = 0;
    }

    // The "Range" header of a file request, empty when it had none.
    void recordRange(const std::string& _range)
    {
        std::lock_guard lock(m_mutex);
        m_ranges.push_back(_range);
    }

    std::vector<std::string> ranges()
    {
        std::lock_guard lock(m_mutex);
        return m_ranges;
    }

    // The version a player of the segment gets; the common one when the segment has none.
    std::optional<AssetFile> find(const std::string& _name, const std::string& _segment)
    {
        std::lock_guard lock(m_mutex);
        const auto versions = m_versions.find(_name);
        if (versions == m_versions.end())
            return std::nullopt;
        auto version = versions->second.find(_segment);
        if (version == versions->second.end())
            version = versions->second.find("");
        if (version == versions->second.end())
            return std::nullopt;
        return version->second;
    }

    // Any version with the hash, for the CDN.
    std::optional<AssetFile> byHash(const std::string& _name, const std::string& _hash)
    {
        std::lock_guard lock(m_mutex);
        const auto versions = m_versions.find(_name);
        if (versions != m_versions.end()) {
            for (const auto& [segment, file] : versions->second) {
                if (file.hash == _hash)
                    return file;
            }
        }
        return std::nullopt;
    }

    std::vector<std::string> names()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> all;
        for (const auto& [name, versions] : m_versions)
            all.push_back(name);
        return all;
    }

private:
    const std::size_t m_limit;
    std::mutex m_mutex;
    std::map<std::string, std::map<std::string, AssetFile>> m_versions;
    std::size_t m_size = 0; // bytes of every version
    std::vector<std::string> m_ranges;
};

std::string cdnPath(const std::string& _name, const std::string& _hash)
{
    return kCdnPrefix + _hash + "/" + _name;
}

// {"assets": [{name, cdnURL, url, hash, size}], "failedAssets": [names]}: 404 when
// a name is unknown, every asset when no name is given.
void answerMetadata(Exchange& _exchange, AssetLibrary& _library, std::vector<std::string> _names,
                    const std::string& _segment)
{
    if (_names.empty())
        _names = _library.names();
    Json::Value answer(Json::objectValue);
    answer["assets"] = Json::Value(Json::arrayValue);
    answer["failedAssets"] = Json::Value(Json::arrayValue);
    for (const std::string& name : _names) {
        const std::optional<AssetFile> file = _library.find(name, _segment);
        if (!file) {
            answer["failedAssets"].append(name);
            continue;
        }
        const std::string url = _exchange.backend.baseUrl() + escapedPath(cdnPath(name, file->hash));
        Json::Value asset(Json::objectValue);
        asset["name"] = name;
        asset["cdnURL"] = url;
        asset["url"] = url;
        asset["hash"] = file->hash;
        asset["size"] = static_cast<Json::Int64>(file->bytes->size());
        answer["assets"].append(asset);
    }
    _exchange.reply(answer["failedAssets"].empty() ? 200 : 404, answer);
}

// "bytes=<first>-[<last>]" of one range; false for any other form.
bool parseRange(const std::string& _header, std::size_t& _first, std::optional<std::size_t>& _last)
{
    unsigned long long first = 0;
    unsigned long long last = 0;
    int consumed = 0;
    if (std::sscanf(_header.c_str(), "bytes=%llu-%n", &first, &consumed) == 1 &&
        consumed == static_cast<int>(_header.size())) {
        _first = first;
        return true;
    }
    if (std::sscanf(_header.c_str(), "bytes=%llu-%llu%n", &first, &last, &consumed) == 2 &&
        consumed == static_cast<int>(_header.size()) && last >= first) {
        _first = first;
        _last = last;
        return true;
    }
    return false;
}

// The file as a content server sends it, honouring one byte range (a last
// position past the end means the end) and the file faults of the request.
void serveFile(Exchange& _exchange, const AssetFile& _file)
{
    httplib::Response& response = _exchange.response;
    response.set_header("Accept-Ranges", "bytes");
    if (_exchange.request.method == "HEAD") {
        response.status = 200;
        return;
    }
    const Fault fault = _exchange.fault.value_or(Fault());
    const std::size_t size = _file.bytes->size();
    std::size_t first = 0;
    std::size_t end = size;
    response.status = 200;
    if (_exchange.request.has_header("Range") && !fault.ignoreRange) {
        std::optional<std::size_t> last;
        if (!parseRange(_exchange.request.get_header_value("Range"), first, last) || first >= size) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        end = last ? std::min(*last + 1, size) : size;
        response.status = 206;
        response.set_header("Content-Range",
                            "bytes " + std::to_string(first) + "-" + std::to_string(end - 1) + "/" + std::to_string(size));
    }
    // The bytes [begin, begin + length) of body are sent; a fault that changes them
    // works on a copy.
    std::shared_ptr<const std::string> body = _file.bytes;
    std::size_t begin = first;
    std::size_t length = end - first;
    if (fault.lengthDelta != 0 || fault.corrupt) {
        auto changed = std::make_shared<std::string>(body->substr(first, end - first));
        if (fault.lengthDelta > 0)
            changed->append(static_cast<std::size_t>(fault.lengthDelta), '\0');
        else if (fault.lengthDelta < 0)
            changed->resize(changed->size() - std::min(changed->size(), static_cast<std::size_t>(-fault.lengthDelta)));
        if (fault.corrupt && !changed->empty())
            changed->back() = static_cast<char>(changed->back() ^ 0x5A);
        begin = 0;
        length = changed->size();
        body = std::move(changed);
    }
    const std::size_t cutAfter = fault.cutAfter >= 0 ? static_cast<std::size_t>(fault.cutAfter) : length + 1;
    // Chunked, so the library leaves the ranges to us and a cut shows as a broken transfer.
    response.set_chunked_content_provider(
        "application/octet-stream", [body, begin, length, cutAfter](std::size_t _offset, httplib::DataSink& _sink) {
            if (_offset >= cutAfter)
                return false;
            if (_offset >= length) {
                _sink.done();
                return true;
            }
            const std::size_t piece = std::min({kAssetChunkSize, length - _offset, cutAfter - _offset});
            return _sink.write(body->data() + begin + _offset, piece);
        });
}

// Every regular file of _folder put in the library under its own name; a folder that
// cannot be read, or files past the limit, stop the start with the reason.
void preloadFolder(AssetLibrary& _library, const std::string& _folder)
{
    std::error_code error;
    std::filesystem::directory_iterator files(_folder, error);
    if (error)
        throw std::runtime_error("cannot read the asset folder " + _folder + ": " + error.message());
    for (const std::filesystem::directory_entry& entry : files) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            throw std::runtime_error("cannot read the asset " + entry.path().string());
        if (!_library.put(entry.path().filename().string(), "", std::move(bytes)))
            throw std::runtime_error("the assets of " + _folder + " pass " + std::to_string(_library.limit()) +
                                     " bytes (--asset-limit)");
    }
}

} // namespace

void addAssetEndpoints(Endpoints& _endpoints)
{
    const auto library = std::make_shared<AssetLibrary>(_endpoints.backend().options().assetLimit);
    if (const std::string& folder = _endpoints.backend().options().assetFolder; !folder.empty())
        preloadFolder(*library, folder);

    // Metadata of the first API: one "name" parameter per asset.
    _endpoints.get("/apdrive/1/apps/[^/]+/assets", forPlayer([library](Exchange& _exchange, int64_t) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < _exchange.request.get_param_value_count("name"); ++i)
            names.push_back(_exchange.request.get_param_value("name", i));
        answerMetadata(_exchange, *library, names, "");
    }));
    // Metadata of the second API: {"request": {"variables": {"app": {profile}}}, "names": [...]};
    // the profile's "segment" chooses among versions.
    _endpoints.post("/apdrive/2/apps/[^/]+/assets", forPlayer([library](Exchange& _exchange, int64_t) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value* app = _exchange.memberAt(*body, "request.variables.app");
        if (app == nullptr)
            return;
        const Json::Value& profile = *app;
        const Json::Value& requested = (*body)["names"];
        if (!profile.isObject() || (!requested.isNull() && !requested.isArray())
            || requested.size() > limits::kQueriedNames) {
            _exchange.replyError(400, "the body needs request.variables.app (object) and may have names (array of at most "
                                          + std::to_string(limits::kQueriedNames) + ")");
            return;
        }
        std::vector<std::string> names;
        for (const Json::Value& name : requested) {
            if (!name.isString()) {
                _exchange.replyError(400, "names are texts");
                return;
            }
            names.push_back(name.asString());
        }
        const std::string segment = profile["segment"].isString() ? profile["segment"].asString() : "";
        answerMetadata(_exchange, *library, names, segment);
    }));
    // The content server: "/cdn/assets/<md5>/<name>", HEAD and GET with or without Range.
    _endpoints.get("/cdn/assets/([0-9a-f]{32})/(.+)", [library](Exchange& _exchange) {
        if (_exchange.request.method == "GET")
            library->recordRange(_exchange.request.get_header_value("Range"));
        const std::optional<AssetFile> file =
            library->byHash(_exchange.request.matches[2].str(), _exchange.request.matches[1].str());
        if (!file)
            _exchange.replyError(404, "no such file");
        else
            serveFile(_exchange, *file);
    });

    // Uploads a version of an asset (the body's bytes; "?segment=" for players of
    // one segment) → {"hash", "size", "path"} with the path of the file on the CDN;
    // 507 when the uploads would grow past their limit.
    _endpoints.controlPut(
        "/_control/assets/(.+)",
        [library](Exchange& _exchange) {
            const std::string name = _exchange.request.matches[1].str();
            const std::optional<AssetFile> file =
                library->put(name, _exchange.request.get_param_value("segment"), _exchange.request.body);
            if (!file) {
                _exchange.replyError(507, "the uploaded assets would pass " + std::to_string(library->limit()) + " bytes");
                return;
            }
            Json::Value answer(Json::objectValue);
            answer["hash"] = file->hash;
            answer["size"] = static_cast<Json::Int64>(file->bytes->size());
            answer["path"] = cdnPath(name, file->hash);
            _exchange.reply(200, answer);
        },
        kUploadLimit);
    // The "Range" headers of the file GETs since the last clearing, in arrival order.
    _endpoints.controlGet("/_control/assets/ranges", [library](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["ranges"] = Json::Value(Json::arrayValue);
        for (const std::string& range : library->ranges())
            answer["ranges"].append(range);
        _exchange.reply(200, answer);
    });
    _endpoints.controlDel("/_control/assets", [library](Exchange& _exchange) {
        library->clear();
        _exchange.response.status = 204;
    });
}

} // namespace backend
