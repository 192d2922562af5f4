#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/Vector.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Engine {
class Texture;
}

namespace Kelvane::Fizzgrove {

// One picture of a cross-promotion sprite sheet and its sheet's "meta" record. The
// texture is null until a PNG picture is loaded; regions on a null texture are not drawn.
class CrossPromoTexture {
public:
    struct Meta {
        int32_t height = 0;
        int32_t width = 0;
        float scale = 0.0f;
        std::string image; // the picture's path, also the texture's key
        std::string version;
        std::string format; // only "PNG" is loaded
    };

    explicit CrossPromoTexture(Meta _meta);
    virtual ~CrossPromoTexture();
    CrossPromoTexture(const CrossPromoTexture&) = delete;
    CrossPromoTexture& operator=(const CrossPromoTexture&) = delete;

    // A sheet's "meta": "size" {"w", "h" integers, "scale" any number}, "image",
    // "version", "format"; values of another type keep their defaults.
    static Meta ReadMeta(const Json::Value& _meta);
    // Loads the picture when the format is "PNG" and the file exists; false otherwise.
    bool Load();

    const Meta& GetMeta() const { return m_meta; }
    Engine::Texture* GetTexture() const { return m_texture.get(); }

private:
    Meta m_meta;
    std::unique_ptr<Engine::Texture> m_texture;
};

// One named frame of a sprite sheet, in texels of its texture.
class CrossPromoTextureRegion {
public:
    // A frame object: "filename", "frame" {"x", "y", "w", "h" integers, others 0},
    // "rotated", "extrude" (its integers) and "pivot" {"x", "y"}; all optional.
    void ReadJson(const Json::Value& _frame);

    bool m_rotated = false;
    Engine::Vec2 m_pivot{std::numeric_limits<float>::quiet_NaN(), 0.0f}; // x NaN: unset
    CrossPromoTexture* m_texture = nullptr;                               // not owned
    int16_t m_left = 0;
    int16_t m_top = 0;
    int16_t m_right = 0;
    int16_t m_bottom = 0;
    std::string m_filename;
    std::vector<int32_t> m_extrude;
};

// The application's cross-promotion sprite sheets: loads a sheet description from
// the mounted cross-promotion archive into named textures and regions, and lets them
// go again by the file that brought them. It owns every texture and region.
class CrossPromoTextureManager : public Engine::AppComponent {
    KELVANE_CLASS(CrossPromoTextureManager, AppComponent)

public:
    static constexpr const char* kSheetFile = "CrossPromo.sheet.json";
    enum eState : int32_t { eState_None = 0, eState_Available = 1, eState_Loaded = 2 };

    // The running application's manager, or null.
    static CrossPromoTextureManager* Find();

    CrossPromoTextureManager();
    ~CrossPromoTextureManager() override;

    // Reads a sheet description ({"spriteSheets": [{"meta", "frames"}]}); a key already
    // registered keeps its first texture or region. False, registering nothing, when
    // the file is loaded already, missing or malformed (logged when malformed).
    bool Load(const std::string& _file);
    // Releases what the file registered; false when it is not loaded. The state
    // stays loaded while another file is.
    bool Unload(const std::string& _file);
    bool IsFileLoaded(const std::string& _file) const { return m_files.count(_file) != 0; }
    CrossPromoTextureRegion* FindRegion(const std::string& _name) const;
    CrossPromoTexture* FindTexture(const std::string& _image) const;
    int32_t GetState() const { return m_state; }
    // Counts every load and unload: what a drawer found before a change may be gone.
    uint32_t GetGeneration() const { return m_generation; }
    // A finished download of the asset "cross_promo" makes the archive available.
    void OnDownloadFinished(const std::string& _assetKey);

private:
    // The keys one file registered: only those it added, so unloading it never takes
    // another file's texture or region.
    struct FileKeys {
        std::vector<std::string> textures;
        std::vector<std::string> regions;
    };
    bool ReadSheet(const Json::Value& _sheet, FileKeys& _keys);
    void ReleaseKeys(const FileKeys& _keys);

    // Declared before the regions so that they go after them: a region points at its texture.
    std::map<std::string, std::unique_ptr<CrossPromoTexture>> m_textures;
    std::map<std::string, std::unique_ptr<CrossPromoTextureRegion>> m_regions;
    std::map<std::string, FileKeys> m_files;
    int32_t m_state = eState_None;
    uint32_t m_generation = 0;
};

} // namespace Kelvane::Fizzgrove
