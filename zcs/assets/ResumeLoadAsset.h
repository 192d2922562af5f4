#pragma once
#include "zcs/assets/AssetLoader.h"

#include <memory>

namespace zcs::core {
struct HttpDataWriter;
}

namespace zcs::assets {

class CdnAssetLoader;

// Continues an interrupted download: asks for the bytes past the partial file's
// end and appends them. When the server answers with the whole file the partial
// file starts again from its first byte; when the request fails the whole file
// is downloaded into the emptied partial file once more. The result must match
// the asset's size and MD5 before it becomes the asset file; one that does not is
// deleted.
class ResumeLoadAsset : public AssetLoader {
public:
    explicit ResumeLoadAsset(std::shared_ptr<CdnAssetLoader> _cdn) : m_cdn(std::move(_cdn)) {}

    void load(const Assets::Info& _info, Completion _onComplete) override;

private:
    void resumed(const Assets::Info& _info, bool _success, const Completion& _onComplete);
    // Checks the partial file and moves it onto the asset file; the record
    // "<name>.part" goes either way, as the file is gone.
    bool finalise(const Assets::Info& _info);

    std::shared_ptr<CdnAssetLoader> m_cdn;
    // Held while a download runs.
    std::shared_ptr<core::HttpDataWriter> m_writer;
};

} // namespace zcs::assets
