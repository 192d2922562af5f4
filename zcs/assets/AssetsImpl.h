#pragma once
#include "zcs/assets/Assets.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zcs::core {
class AsyncServiceBase;
}

namespace zcs::assets {

// The engine of the asset service: answers metadata queries and runs one load.
// The service keeps one instance for its queries and makes a fresh one per load.
// Handlers, local-copy checks and downloads run on the service's worker, one at a
// time, so nothing here takes a lock; callbacks of a load are posted to the host
// thread, the last of them followed by the load's finished function.
class AssetsImpl {
public:
    using MetadataHandler = std::function<void(const std::map<std::string, Assets::Info>& _assets)>;
    using Finished = std::function<void()>;

    // The service sends the requests, runs the handlers and posts the callbacks.
    AssetsImpl(const std::shared_ptr<IdentitySessionBase>& _identity, core::AsyncServiceBase* _service,
               const Assets::Config& _config);

    // Asks which version of each named asset (every asset without names) to have.
    // The handlers run on the worker, or at once when nothing could be sent.
    void loadMetadata(const Assets::Names& _names, MetadataHandler _onSuccess, Assets::ErrorCallback _onError);
    // Loads the assets in name order, one at a time; _onFinished runs on the host
    // thread after the final callback, and may destroy this.
    void load(const Assets::Names& _names, Assets::LoadSuccessCallback _onSuccess, Assets::ErrorCallback _onError,
              Assets::ProgressCallback _onProgress, Finished _onFinished);

    // The recorded checksum equals the server's hash and the file has its size.
    bool hasValidLocalCopy(const Assets::Info& _info);

    // The metadata API version of a segment backend; logs and throws
    // zcs::Exception for one that is not supported.
    static std::string backendToApiVersion(int32_t _segmentBackend);

private:
    void loadNextAsset();
    // True when the local copy serves and the next asset may follow at once;
    // otherwise a download runs (or the load has failed).
    bool loadFromAssetInfo(const Assets::Info& _info, bool _rangeSupported);
    void isHttpRangeSupported(const Assets::Info& _info, std::function<void(bool)> _onResult);
    void loaded(const Assets::Info& _info);
    void failed(const Assets::Info& _info);
    void reportLoadProgress(const Assets::Info& _info);
    void reportLoadSuccess(const Assets::Paths& _results);
    void reportLoadError(const Assets::Names& _failed, Assets::ErrorCode _code, const std::string& _message);

    std::shared_ptr<IdentitySessionBase> m_identity;
    double m_totalBytes = 0;
    double m_loadedBytes = 0;
    Assets::ProgressCallback m_onProgress;
    Assets::LoadSuccessCallback m_onSuccess;
    Assets::ErrorCallback m_onError;
    Finished m_onFinished;
    Assets::Names m_requested;
    std::map<std::string, Assets::Info> m_queue;
    Assets::Paths m_results;
    Assets::Paths m_progressResults;
    Assets::Names m_pending;
    core::AsyncServiceBase* m_service;
    Assets::Config m_config;
};

// The "assets" of a metadata answer by name; a name met again is ignored. Throws
// zcs::Exception for an answer of another shape, an asset without a name, URL or
// hash, or a size outside 0 to _maxSize.
std::map<std::string, Assets::Info> readAssetInfo(const std::string& _body, int64_t _maxSize);
// The "failedAssets" names of a metadata answer; throws zcs::Exception for another shape.
Assets::Names readFailedAssets(const std::string& _body);

} // namespace zcs::assets
