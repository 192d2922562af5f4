/*
 * Connects the public asset calls to a service with its own worker. Each load gets an engine of
 * its own because a load accumulates state, while metadata queries share one engine that keeps
 * nothing per call. Results come back through postCallback, so callers see them on the host
 * thread. The two local lookups bypass the worker: they run on the calling thread and turn an
 * exception into an empty string.
 */
#include "zcs/assets/Assets.h"

#include "tarnel/modules/io/AppDataFileSystem.h"
#include "zcs/assets/AssetFiles.h"
#include "zcs/assets/AssetsImpl.h"
#include "zcs/assets/Checksum.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"

#include <map>

namespace zcs {

// The "Assets" service: its worker runs every handler and download; it owns the
// loads still running, each freed by the job that reports its end, or with the
// service, whose worker has stopped by then.
class Assets::Impl : public core::AsyncServiceBase {
public:
    Impl(const std::shared_ptr<IdentitySessionBase>& _identity, const Config& _config)
        : AsyncServiceBase("Assets"), m_identity(_identity), m_config(_config), m_assets(_identity, this, _config)
    {
    }

    ~Impl() override
    {
        // Both calls come before the members are destroyed: handlers hold raw pointers to this
        // object and to the engines in m_loads, so the worker has to stop while those still exist.
        disconnectCallbacks();
        stopWorker();
    }

    void load(const Names& _names, LoadSuccessCallback _onSuccess, ErrorCallback _onError,
              ProgressCallback _onProgress)
    {
        auto made = std::make_unique<assets::AssetsImpl>(m_identity, this, m_config);
        assets::AssetsImpl* load = made.get();
        // The engine is registered before it starts, so the finished function finds it in the map;
        // the erase then runs in a job posted to the host thread, not inside one of the engine's
        // handlers.
        m_loads.emplace(load, std::move(made));
        load->load(_names, std::move(_onSuccess), std::move(_onError), std::move(_onProgress),
                   [this, load] { m_loads.erase(load); });
    }

    void loadMetadataAsync(const Names& _names, MetadataSuccessCallback _onSuccess, ErrorCallback _onError)
    {
        m_assets.loadMetadata(
            _names,
            [this, _onSuccess](const std::map<std::string, Info>& _assets) {
                // _assets is a reference the handler was lent, so the posted job carries its own
                // copy.
                if (_onSuccess)
                    postCallback([_onSuccess, _assets] { _onSuccess(_assets); });
            },
            [this, _onError](const Names& _requested, const Names& _failed, ErrorCode _code,
                             const std::string& _message) {
                if (_onError)
                    postCallback([=] { _onError(_requested, _failed, _code, _message); });
            });
    }

private:
    std::shared_ptr<IdentitySessionBase> m_identity;
    Config m_config;
    assets::AssetsImpl m_assets;
    // Host thread only.
    std::map<assets::AssetsImpl*, std::unique_ptr<assets::AssetsImpl>> m_loads;
};

Assets::Assets(const std::shared_ptr<IdentitySessionBase>& _identity, const Config& _config)
{
    if (!_identity)
        throw Exception("Assets: Identity is null.");
    m_impl = std::make_unique<Impl>(_identity, _config);
    ZCS_LOG("Assets", "Using new Assets API and segmentation");
}

// Delegates, so the null check applies here too; maxAssetSize keeps its default of 1 << 30, that
// is 1073741824 bytes.
Assets::Assets(const std::shared_ptr<IdentitySessionBase>& _identity, SegmentBackend _segmentBackend)
    : Assets(_identity, Config{_segmentBackend, false})
{
}

// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
Assets::~Assets() = default;

void Assets::load(const Names& _names, LoadSuccessCallback _onSuccess, ErrorCallback _onError,
                  ProgressCallback _onProgress)
{
    m_impl->load(_names, std::move(_onSuccess), std::move(_onError), std::move(_onProgress));
}

void Assets::loadMetadata(const Names& _names, MetadataSuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->loadMetadataAsync(_names, std::move(_onSuccess), std::move(_onError));
}

void Assets::loadMetadata(MetadataSuccessCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->loadMetadataAsync({}, std::move(_onSuccess), std::move(_onError));
}

std::string Assets::getLocalPath(const Info& _info)
{
    try {
        const std::string file = assets::assetFile(_info.name);
        // Opening is the readability test, and the stream is dropped at once. Only the name
        // counts: the hash and size in _info are not compared, so the path can belong to another
        // version.
        io::AppDataFileSystem::openInputStream(file);
        return io::AppDataFileSystem::abspath(file);
    } catch (const std::exception&) {
        return {};
    }
}

std::string Assets::getLocalChecksum(const std::string& _name)
{
    try {
        return assets::Checksum::get(_name);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace zcs
