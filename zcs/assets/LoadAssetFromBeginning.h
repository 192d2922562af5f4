#pragma once
#include "zcs/assets/AssetLoader.h"

#include <memory>

namespace zcs::core {
struct HttpDataWriter;
}

namespace zcs::assets {

class CdnAssetLoader;

// Downloads the whole asset into "<name>.tmp" and, once its size and MD5 match,
// moves it onto the asset file. An interrupted download becomes "<name>.part",
// recorded with the server's hash, for a later resumption; a download that fails
// its checks is deleted.
class LoadAssetFromBeginning : public AssetLoader {
public:
    explicit LoadAssetFromBeginning(std::shared_ptr<CdnAssetLoader> _cdn) : m_cdn(std::move(_cdn)) {}

    void load(const Assets::Info& _info, Completion _onComplete) override;

private:
    bool complete(const Assets::Info& _info, bool _success);

    std::shared_ptr<CdnAssetLoader> m_cdn;
    // Held while the download runs.
    std::shared_ptr<core::HttpDataWriter> m_writer;
};

} // namespace zcs::assets
