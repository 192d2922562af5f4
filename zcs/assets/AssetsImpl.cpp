/*
 * Turns a list of names into metadata and then into local files. A load stores its callbacks,
 * queries the server, fills a queue from the answer and works through it: an asset is served by a
 * matching local copy or by a download, whose completion starts the next one. The first failure
 * ends the chain, because nothing then takes another asset from the queue. The handlers of a load
 * capture a raw pointer to the engine, so it must live until the finished function runs.
 */
#include "zcs/assets/AssetsImpl.h"

#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/assets/AssetFiles.h"
#include "zcs/assets/AssetLoaderFactory.h"
#include "zcs/assets/Checksum.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"

#include <algorithm>

namespace zcs::assets {

namespace {

constexpr const char* kAssetsImplTag = "Assets";
constexpr const char* kRangeHeader = "Accept-Ranges: bytes";

using AssetMap = std::map<std::string, Assets::Info>;

} // namespace

// The "assets" of a metadata answer by name; a name met again is ignored.
std::map<std::string, Assets::Info> readAssetInfo(const std::string& _body, int64_t _maxSize)
{
    // One unacceptable entry throws and discards the whole answer, including the assets read
    // before it.
    AssetMap assets;
    try {
        const util::JSON reply = util::JSON::parse(_body);
        for (const util::JSON& element : reply["assets"].asArray()) {
            Assets::Info info;
            info.name = element["name"].asString();
            if (info.name.empty())
                throw Exception("Received empty asset id from server");
            // cdnURL wins when present, even if empty: url is then not consulted and the empty
            // value is refused below.
            const util::JSON* cdnUrl = element.find("cdnURL");
            info.url = (cdnUrl != nullptr ? *cdnUrl : element["url"]).asString();
            if (info.url.empty())
                throw Exception("Received empty asset URL from server");
            info.hash = element["hash"].asString();
            if (info.hash.empty())
                throw Exception("Received empty hash from server");
            // Both ends of the range are allowed: with the default limit, 0 and 1073741824 pass
            // and 1073741825 throws.
            info.size = element["size"].asNumber().i;
            // The size bounds the file written for the asset.
            if (info.size < 0 || info.size > _maxSize)
                throw Exception("Received asset size out of range from server");
            assets.emplace(info.name, info);
        }
    } catch (const util::JSON::JSONException& error) {
        ZCS_LOG(kAssetsImplTag, "Caught lang exception while retrieving asset information: %s", error.what());
        throw Exception("Could not parse Asset info response from server");
    }
    return assets;
}

Assets::Names readFailedAssets(const std::string& _body)
{
    Assets::Names failed;
    try {
        const util::JSON reply = util::JSON::parse(_body);
        for (const util::JSON& name : reply["failedAssets"].asArray())
            failed.push_back(name.asString());
    } catch (const util::JSON::JSONException& error) {
        ZCS_LOG(kAssetsImplTag, "Caught lang exception while retrieving asset information: %s", error.what());
        throw Exception("Could not parse failed Asset info response from server");
    }
    return failed;
}


AssetsImpl::AssetsImpl(const std::shared_ptr<IdentitySessionBase>& _identity, core::AsyncServiceBase* _service,
                       const Assets::Config& _config)
    : m_identity(_identity), m_service(_service), m_config(_config)
{
}

std::string AssetsImpl::backendToApiVersion(int32_t _segmentBackend)
{
    switch (_segmentBackend) {
    case Assets::SEGMENT_BACKEND_NONE:
        return "1";
    case Assets::SEGMENT_BACKEND_QUILLMAR:
        TARNEL_LOG(kAssetsImplTag, lang::log::Warning,
                   "SEGMENT_BACKEND_QUILLMAR has been deprecated. Use SEGMENT_BACKEND_DUSKREEL instead!");
        return "2";
    case Assets::SEGMENT_BACKEND_DUSKREEL:
        return "2";
    default:
        TARNEL_LOG(kAssetsImplTag, lang::log::Error, "Unsupported segment backend: %d", _segmentBackend);
        throw Exception("Unsupported segment backend.");
    }
}

void AssetsImpl::loadMetadata(const Assets::Names& _names, MetadataHandler _onSuccess, Assets::ErrorCallback _onError)
{
    // Copied out so that the response handler captures values only and does not touch this engine.
    const int64_t maxSize = m_config.maxAssetSize;
    const auto onResponse = [_names, _onSuccess, _onError, maxSize](const net::HttpResponse& _response) {
        // A 404 is parsed like a 200, so a failedAssets list in it is reported by name; another
        // status hands over the raw body as the message.
        if (_response.statusCode != 200 && _response.statusCode != 404) {
            _onError(_names, {}, Assets::OTHER_ERROR, _response.body);
            return;
        }
        try {
            const AssetMap assets = readAssetInfo(_response.body, maxSize);
            const Assets::Names failed = readFailedAssets(_response.body);
            // One failed name turns the whole answer into an error: for a and b with b listed as
            // failed, the error handler gets {b} and the metadata of a is dropped.
            if (failed.empty())
                _onSuccess(assets);
            else
                _onError(_names, failed, Assets::ASSETS_NOT_FOUND, "Assets not found");
        } catch (const std::exception& error) {
            _onError(_names, {}, Assets::OTHER_ERROR, error.what());
        }
    };
    const auto onHttpError = [_names, _onError](const net::HttpError& _error) {
        _onError(_names, {}, Assets::OTHER_ERROR, _error.message);
    };
    try {
        ServiceRequest request("apdrive", backendToApiVersion(m_config.segmentBackend), "assets", true);
        // Without a segment backend the names travel as "name" parameters of a GET, one for each;
        // otherwise a POST carries them in a JSON body together with the identity's properties.
        if (m_config.segmentBackend == Assets::SEGMENT_BACKEND_NONE) {
            for (const std::string& name : _names)
                request.addParameter({"name", name});
            m_service->httpGet(m_identity, request, onResponse, onHttpError);
            return;
        }
        util::JSON body(util::JSON::Object);
        body["request"]["variables"]["app"] = util::JSON::parse(m_identity->getPropertiesJson());
        if (!_names.empty()) {
            util::JSON names(util::JSON::Array);
            for (const std::string& name : _names)
                names.asArray().emplace_back(name);
            body["names"] = names;
        }
        request.setBody(JsonBody(body));
        m_service->httpPost(m_identity, request, onResponse, onHttpError);
    } catch (const std::exception& error) {
        // Reached when the request cannot be built or sent, for instance with an unsupported
        // backend; the handler then runs on the caller's thread before this method returns.
        _onError(_names, {}, Assets::OTHER_ERROR, error.what());
    }
}

void AssetsImpl::load(const Assets::Names& _names, Assets::LoadSuccessCallback _onSuccess,
                      Assets::ErrorCallback _onError, Assets::ProgressCallback _onProgress, Finished _onFinished)
{
    // Everything is stored before the query starts, since a failure to send calls reportLoadError
    // at once. The queue, the pending list and the byte totals are filled without being reset, so
    // an engine serves a single load.
    m_onSuccess = std::move(_onSuccess);
    m_onError = std::move(_onError);
    if (_onProgress)
        m_onProgress = std::move(_onProgress);
    m_onFinished = std::move(_onFinished);
    m_requested = _names;
    loadMetadata(
        _names,
        [this](const AssetMap& _assets) {
            // The map yields names in sorted order, so the queue and the pending list agree. An
            // empty answer leaves both empty and ends in success with no paths.
            for (const auto& [name, info] : _assets) {
                m_queue.emplace(name, info);
                m_pending.push_back(name);
                m_totalBytes += static_cast<double>(info.size);
            }
            loadNextAsset();
        },
        [this](const Assets::Names&, const Assets::Names& _failed, Assets::ErrorCode _code,
               const std::string& _message) { reportLoadError(_failed, _code, _message); });
}

void AssetsImpl::loadNextAsset()
{
    // A loop rather than a recursion, so a long run of valid local copies stays flat.
    while (!m_queue.empty()) {
        // A copy, because the erase destroys the queue's entry.
        const Assets::Info info = m_queue.begin()->second;
        m_queue.erase(m_queue.begin());
        if (m_config.resumeDownloads) {
            // The probe's handler takes over the chain, so the loop ends here: it goes on directly
            // after a valid local copy, or through the download's completion.
            isHttpRangeSupported(info, [this, info](bool _supported) {
                if (loadFromAssetInfo(info, _supported))
                    loadNextAsset();
            });
            return;
        }
        if (!loadFromAssetInfo(info, false))
            return;
    }
    reportLoadSuccess(m_results);
}

bool AssetsImpl::loadFromAssetInfo(const Assets::Info& _info, bool _rangeSupported)
{
    std::shared_ptr<AssetLoader> loader;
    try {
        assetFile(_info.name); // refuses, and logs, a name that is no safe file name
        if (hasValidLocalCopy(_info)) {
            reportLoadProgress(_info);
            return true;
        }
        loader = AssetLoaderFactory(_rangeSupported).newInstance(_info, m_service);
    } catch (const std::exception&) {
        // Covers a refused name as well as a loader that cannot be made; no download has started,
        // so no completion will report this asset again.
        failed(_info);
        return false;
    }
    // The completion holds the loader until it runs.
    loader->load(_info, [this, _info, loader](bool _success) {
        // An exception from loaded makes this asset fail. loadNextAsset stays outside the try, so
        // trouble with a later asset is not blamed on this one.
        try {
            if (_success)
                loaded(_info);
        } catch (const std::exception&) {
            _success = false;
        }
        if (_success)
            loadNextAsset();
        else
            failed(_info);
    });
    return false;
}

bool AssetsImpl::hasValidLocalCopy(const Assets::Info& _info)
{
    bool valid = false;
    try {
        // The file is not hashed again here: the recorded MD5 is compared with the server's, then
        // the byte count. With equal hashes and a size of 100, a file of 60 bytes is downloaded
        // anew. An empty record stops the test before the file is opened.
        const std::string recorded = Checksum::get(_info.name);
        valid = !recorded.empty() && recorded == _info.hash &&
                io::AppDataFileSystem::openInputStream(assetFile(_info.name))->available() == _info.size;
    } catch (const std::exception&) {
        valid = false;
    }
    if (valid)
        ZCS_LOG(kAssetsImplTag, "Asset %s: local hash and server hash match -> use local copy", _info.name.c_str());
    else
        ZCS_LOG(kAssetsImplTag, "Asset %s: doesn't have valid local copy -> download", _info.name.c_str());
    return valid;
}

// A failed probe counts as no support, not as an error, so the asset is still loaded, just without
// ranges.
void AssetsImpl::isHttpRangeSupported(const Assets::Info& _info, std::function<void(bool)> _onResult)
{
    m_service->httpHead(
        Request(_info.url),
        [_onResult](const net::HttpResponse& _response) {
            const bool supported =
                std::find(_response.headers.begin(), _response.headers.end(), kRangeHeader) != _response.headers.end();
            ZCS_LOG(kAssetsImplTag, "Resume supported: %s", supported ? "true" : "false");
            _onResult(supported);
        },
        [_onResult](const net::HttpError&) { _onResult(false); });
}

void AssetsImpl::loaded(const Assets::Info& _info)
{
    try {
        io::BasicFileSystem::setExcludeFromBackupFlag_iOS(io::AppDataFileSystem::abspath(assetFile(_info.name)), true);
    } catch (const std::exception& error) {
        TARNEL_LOG(kAssetsImplTag, lang::log::Warning, "Asset %s stays in backups: %s", _info.name.c_str(), error.what());
    }
    reportLoadProgress(_info);
}

void AssetsImpl::failed(const Assets::Info& _info)
{
    TARNEL_LOG(kAssetsImplTag, lang::log::Warning, "Unable to load file : %s", _info.name.c_str());
    reportLoadError({_info.name}, Assets::OTHER_ERROR, "Unable to load");
}

void AssetsImpl::reportLoadProgress(const Assets::Info& _info)
{
    const std::string path = io::AppDataFileSystem::abspath(assetFile(_info.name));
    // The final success needs this entry even without a progress callback, hence it is set before
    // the early return.
    m_results[_info.name] = path;
    if (!m_onProgress)
        return;
    // The byte count already includes this asset, while the reported paths and pending names do
    // not reflect it yet. For a (10 bytes) and b (30 bytes) the reports are {}, {a, b}, 40, 10 and
    // then {a}, {b}, 40, 40. The job gets copies because the worker goes on changing the members.
    m_loadedBytes += static_cast<double>(_info.size);
    m_service->postCallback([onProgress = m_onProgress, loaded = m_progressResults, pending = m_pending,
                             total = m_totalBytes, bytes = m_loadedBytes] { onProgress(loaded, pending, total, bytes); });
    m_progressResults[_info.name] = path;
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), _info.name), m_pending.end());
}

void AssetsImpl::reportLoadSuccess(const Assets::Paths& _results)
{
    // The job owns copies of what it uses: onFinished may destroy the engine, and with it
    // m_onFinished, while the job still runs. The caller's callback comes first, so the engine is
    // released only after it.
    m_service->postCallback([onSuccess = m_onSuccess, _results, onFinished = m_onFinished] {
        if (onSuccess)
            onSuccess(_results);
        if (onFinished)
            onFinished();
    });
}

void AssetsImpl::reportLoadError(const Assets::Names& _failed, Assets::ErrorCode _code, const std::string& _message)
{
    m_service->postCallback(
        [onError = m_onError, requested = m_requested, _failed, _code, _message, onFinished = m_onFinished] {
            if (onError)
                onError(requested, _failed, _code, _message);
            if (onFinished)
                onFinished();
        });
}

} // namespace zcs::assets
