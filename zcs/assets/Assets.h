#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

// Downloadable assets: named files whose current version (URL, MD5 and size) the
// backend's metadata service chooses per player. A load keeps one local copy of
// each asset under "assets_service/" of the app-data folder, reuses a copy whose
// recorded checksum and size match, downloads the others one at a time in name
// order, and ends with the map from name to absolute path. Requests and downloads
// run on the service's "Assets" worker; every callback runs on the host thread.
class Assets {
public:
    enum SegmentBackend : int32_t {
        SEGMENT_BACKEND_NONE = 0,
        SEGMENT_BACKEND_DUSKREEL = 1,
        SEGMENT_BACKEND_QUILLMAR = 2, // deprecated: as DUSKREEL, with a warning
    };

    enum ErrorCode : int32_t {
        ASSETS_NOT_FOUND = -1,
        OTHER_ERROR = -100,
    };

    // The default of Config::maxAssetSize.
    static constexpr int64_t kDefaultMaxAssetSize = int64_t(1) << 30;

    struct Config {
        int32_t segmentBackend = SEGMENT_BACKEND_DUSKREEL;
        // Probe each URL for byte ranges and resume interrupted downloads.
        bool resumeDownloads = false;
        // The largest size accepted from the server; a larger one fails the query.
        int64_t maxAssetSize = kDefaultMaxAssetSize;
    };

    struct Info {
        std::string name;
        std::string hash; // MD5 as 32 lower-case hex digits
        std::string url;
        int64_t size = 0;
    };

    using Paths = std::map<std::string, std::string>;
    using Names = std::vector<std::string>;
    using LoadSuccessCallback = std::function<void(const Paths& _paths)>;
    using MetadataSuccessCallback = std::function<void(const std::map<std::string, Info>& _assets)>;
    using ErrorCallback =
        std::function<void(const Names& _requested, const Names& _failed, ErrorCode _code, const std::string& _message)>;
    // The assets recorded before this report, the names still pending (this one
    // among them), the bytes of all assets and the bytes loaded so far.
    using ProgressCallback =
        std::function<void(const Paths& _loaded, const Names& _pending, double _totalBytes, double _loadedBytes)>;

    // Throws zcs::Exception "Assets: Identity is null." for a null identity.
    Assets(const std::shared_ptr<IdentitySessionBase>& _identity, const Config& _config);
    Assets(const std::shared_ptr<IdentitySessionBase>& _identity, SegmentBackend _segmentBackend);
    // Loads still running are dropped without a callback.
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    // Loads the named assets, or every asset the server lists when no name is
    // given; ends in exactly one of success or error, with progress possibly
    // reported before. The first asset that fails ends the load.
    void load(const Names& _names, LoadSuccessCallback _onSuccess, ErrorCallback _onError,
              ProgressCallback _onProgress = nullptr);
    // Only the metadata query.
    void loadMetadata(const Names& _names, MetadataSuccessCallback _onSuccess, ErrorCallback _onError);
    void loadMetadata(MetadataSuccessCallback _onSuccess, ErrorCallback _onError);

    // The absolute path of the asset's local file when it can be read, else empty.
    std::string getLocalPath(const Info& _info);
    // The MD5 recorded for the asset, empty when none or its file is missing.
    std::string getLocalChecksum(const std::string& _name);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
