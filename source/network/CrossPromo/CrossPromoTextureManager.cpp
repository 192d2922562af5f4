/*
 * Turns a JSON sheet description into named textures and regions, and releases them by the file
 * that brought them. Load hands each sheet to ReadSheet, which registers a texture per picture
 * path and a region per frame name, and notes in a FileKeys record just the keys it added. Unload
 * and a Load that meets a bad sheet pass that record to ReleaseKeys. Regions hold plain pointers
 * to the textures, so they are erased first. The generation count changes with each load or
 * release, so that holders of found pointers know to look them up again.
 */
#include "source/network/CrossPromo/CrossPromoTextureManager.h"

#include "engine/Application/Application.h"
#include "engine/Collections/ByteArray.h"
#include "engine/Core/Log.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/File.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PathNames.h"

#include <json/value.h>

#include <algorithm>


namespace Kelvane::Fizzgrove {

namespace {

// The const operator[] yields a null value for a missing key, so absent and mistyped values end
// the same way, as 0. A width of 30.5 is no integer and gives 0. The value passed in must be an
// object or null.
int32_t IntegerOrZero(const Json::Value& _object, const char* _key)
{
    const Json::Value& value = _object[_key];
    return value.isInt() ? value.asInt() : 0;
}

std::string TextOrEmpty(const Json::Value& _object, const char* _key)
{
    const Json::Value& value = _object[_key];
    return value.isString() ? value.asString() : std::string();
}

void LogSheetProblem(const std::string& _file, const char* _problem)
{
    Engine::LogError(("cross-promotion sheet " + _file + ": " + _problem + "; nothing of it is loaded").c_str());
}

} // namespace

CrossPromoTexture::CrossPromoTexture(Meta _meta) : m_meta(std::move(_meta)) {}

// Defined here, where Engine::Texture is complete: the header only declares that class, and the
// unique_ptr needs the full type to delete it.
CrossPromoTexture::~CrossPromoTexture() = default;

CrossPromoTexture::Meta CrossPromoTexture::ReadMeta(const Json::Value& _meta)
{
    Meta meta;
    const Json::Value& size = _meta["size"];
    if (size.isObject()) {
        meta.height = IntegerOrZero(size, "h");
        meta.width = IntegerOrZero(size, "w");
        if (size["scale"].isNumeric())
            meta.scale = size["scale"].asFloat();
    }
    meta.image = TextOrEmpty(_meta, "image");
    meta.version = TextOrEmpty(_meta, "version");
    meta.format = TextOrEmpty(_meta, "format");
    return meta;
}

bool CrossPromoTexture::Load()
{
    if (m_meta.format != "PNG")
        return false;
    // A picture path from a downloaded sheet stays inside what the file layer searches.
    if (!Engine::IsSafeRelativeName(m_meta.image.c_str())) {
        Engine::LogError(("cross-promotion picture \"" + m_meta.image + "\" is not a relative path; not read").c_str());
        return false;
    }
    if (!Engine::FileUtils::FileExists(m_meta.image))
        return false;
    const std::unique_ptr<Engine::ByteArray> bytes(Engine::File(m_meta.image.c_str()).ReadAll());
    if (!bytes)
        return false;
    Engine::Texture* texture = Engine::Texture::FromPNG(m_meta.image.c_str(), *bytes, nullptr);
    if (texture == nullptr)
        return false;
    // Ownership passes here, after every step that can fail, so a failed reload leaves the earlier
    // texture in place.
    m_texture.reset(texture);
    return true;
}

void CrossPromoTextureRegion::ReadJson(const Json::Value& _frame)
{
    m_filename = TextOrEmpty(_frame, "filename");
    const Json::Value& frame = _frame["frame"];
    if (frame.isObject()) {
        const int32_t x = IntegerOrZero(frame, "x");
        const int32_t y = IntegerOrZero(frame, "y");
        // The frame is kept as edges rather than as a size: x 10 and w 30 give a right edge of 40,
        // one past the last texel column.
        m_left = int16_t(x);
        m_top = int16_t(y);
        m_right = int16_t(x + IntegerOrZero(frame, "w"));
        m_bottom = int16_t(y + IntegerOrZero(frame, "h"));
    }
    if (_frame["rotated"].isBool())
        m_rotated = _frame["rotated"].asBool();
    const Json::Value& extrude = _frame["extrude"];
    if (extrude.isArray()) {
        for (const Json::Value& value : extrude) {
            if (value.isInt())
                m_extrude.push_back(value.asInt());
        }
    }
    const Json::Value& pivot = _frame["pivot"];
    if (pivot.isObject())
        m_pivot = Engine::Vec2(pivot["x"].isNumeric() ? pivot["x"].asFloat() : 0.0f,
                               pivot["y"].isNumeric() ? pivot["y"].asFloat() : 0.0f);
}

CrossPromoTextureManager* CrossPromoTextureManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<CrossPromoTextureManager>() : nullptr;
}

CrossPromoTextureManager::CrossPromoTextureManager() = default;
CrossPromoTextureManager::~CrossPromoTextureManager() = default;

bool CrossPromoTextureManager::Load(const std::string& _file)
{
    if (IsFileLoaded(_file) || !Engine::FileUtils::FileExists(_file))
        return false;
    Json::Value description;
    if (!Engine::FileUtils::LoadJsonFile(_file, description)) {
        LogSheetProblem(_file, "not JSON");
        return false;
    }
    // A document that is not an object, such as [], is mapped to JSON null, so the one array test
    // below refuses it and a missing key alike.
    const Json::Value& sheets = description.isObject() ? description["spriteSheets"] : Json::Value::nullSingleton();
    if (!sheets.isArray()) {
        LogSheetProblem(_file, "no \"spriteSheets\" array");
        return false;
    }
    FileKeys keys;
    for (const Json::Value& sheet : sheets) {
        if (!ReadSheet(sheet, keys)) {
            LogSheetProblem(_file, "a sheet lacks its \"meta\" object or \"frames\" array");
            // Sheets read before the faulty one have already registered their keys, so they are
            // taken out again here.
            ReleaseKeys(keys);
            return false;
        }
    }
    // Recorded only once all sheets were read: from here on IsFileLoaded is true and Unload can
    // find the keys.
    m_files[_file] = std::move(keys);
    ++m_generation;
    m_state = eState_Loaded;
    return true;
}

bool CrossPromoTextureManager::ReadSheet(const Json::Value& _sheet, FileKeys& _keys)
{
    if (!_sheet.isObject() || !_sheet["meta"].isObject())
        return false;
    CrossPromoTexture::Meta meta = CrossPromoTexture::ReadMeta(_sheet["meta"]);
    const std::string image = meta.image;
    auto [at, added] = m_textures.try_emplace(image, nullptr);
    if (added) {
        at->second = std::make_unique<CrossPromoTexture>(std::move(meta));
        _keys.textures.push_back(image);
        // The result is not checked: a sheet whose picture does not load keeps its texture entry
        // and regions, and GetTexture stays null.
        at->second->Load();
    }
    CrossPromoTexture* texture = at->second.get();
    const Json::Value& frames = _sheet["frames"];
    // The texture's key is already in _keys if this sheet added it, so the caller's ReleaseKeys
    // removes it after this refusal.
    if (!frames.isArray())
        return false;
    for (const Json::Value& frame : frames) {
        if (!frame.isObject())
            continue;
        auto region = std::make_unique<CrossPromoTextureRegion>();
        region->ReadJson(frame);
        region->m_texture = texture;
        const std::string name = region->m_filename;
        // try_emplace leaves region untouched when the name exists, so a duplicate is freed at the
        // end of the pass and its name is not recorded.
        if (m_regions.try_emplace(name, std::move(region)).second)
            _keys.regions.push_back(name);
    }
    return true;
}

bool CrossPromoTextureManager::Unload(const std::string& _file)
{
    const auto found = m_files.find(_file);
    if (found == m_files.end())
        return false;
    // The keys live inside the map entry, so they must be released before the entry is erased.
    ReleaseKeys(found->second);
    m_files.erase(found);
    m_state = m_files.empty() ? eState_Available : eState_Loaded;
    return true;
}

void CrossPromoTextureManager::OnDownloadFinished(const std::string& _assetKey)
{
    // A new download while the sheet is loaded keeps it: the loaded file would refuse a
    // second load, and the HUD's button would stay hidden.
    if (_assetKey == "cross_promo" && m_state != eState_Loaded)
        m_state = eState_Available;
}

void CrossPromoTextureManager::ReleaseKeys(const FileKeys& _keys)
{
    ++m_generation;
    for (const std::string& key : _keys.regions)
        m_regions.erase(key);
    for (const std::string& key : _keys.textures)
        m_textures.erase(key);
}

CrossPromoTextureRegion* CrossPromoTextureManager::FindRegion(const std::string& _name) const
{
    const auto found = m_regions.find(_name);
    return found != m_regions.end() ? found->second.get() : nullptr;
}

CrossPromoTexture* CrossPromoTextureManager::FindTexture(const std::string& _image) const
{
    const auto found = m_textures.find(_image);
    return found != m_textures.end() ? found->second.get() : nullptr;
}

} // namespace Kelvane::Fizzgrove
