/*
 * Finds, loads and unloads pack files and maps asset ids to their objects. Loading opens a stream
 * for the best matching scale, has a new pack read it, then registers the pack's assets by id.
 * Blobs are turned into objects by looking up their type tag in a factory table, which the
 * constructor fills from a list shared by the whole process. The manager owns its loaded packs,
 * and unloading takes their ids out of the maps before a pack is deleted. The asset scale and
 * content scale are static, so all managers share them.
 */
#include "engine/Serialisation/AssetManager.h"

#include "engine/Core/Platform.h"
#include "engine/IO/File.h"
#include "engine/IO/FileStream.h"
#include "engine/Serialisation/Blob.h"
#include "engine/Serialisation/Packfile.h"

namespace Kelvane::Engine {

namespace {

// 0 means not chosen yet; ChooseAssetScale changes it only from 0.
uint8_t s_assetScale = 0;
float s_contentScale = 1.0f;

Object* CreatePackfileFromBlob(AssetManager& _manager, const uint8_t* _blob, uint32_t _size)
{
    return ReadAssetBlob(new Packfile(&_manager), _blob, _size);
}

// Made on first use, since the classes add to it during static initialisation.
std::vector<std::pair<uint32_t, AssetManager::BlobFactory>>& StandardFactories()
{
    static std::vector<std::pair<uint32_t, AssetManager::BlobFactory>> s_factories;
    return s_factories;
}

} // namespace

AssetManager::AssetManager()
{
    RegisterBlobFactory(Packfile::kTypeTag, CreatePackfileFromBlob);
    // These come after the manager's own factory, so one with the same tag would replace it.
    for (const auto& [tag, factory] : StandardFactories())
        RegisterBlobFactory(tag, factory);
}

bool AssetManager::AddStandardFactory(uint32_t _tag, BlobFactory _factory)
{
    StandardFactories().emplace_back(_tag, _factory);
    return true;
}

AssetManager::~AssetManager()
{
    for (Packfile* pack : m_Packfiles)
        delete pack;
}

void AssetManager::RegisterBlobFactory(uint32_t _tag, BlobFactory _factory)
{
    // The old entry goes first because an insert is expected to leave an existing key as it is,
    // which RecordAssetType relies on.
    m_BlobFactories.RemoveKey(_tag);
    m_BlobFactories.Insert(_tag, _factory);
}

Object* AssetManager::CreateFromBlob(const uint8_t* _blob, uint32_t _size)
{
    if (_size < Blob::kHeadSize)
        return nullptr;
    // The tag is stored low byte first: bytes 01 02 03 04 give 0x04030201. The casts keep the
    // shifts unsigned, as a high byte shifted by 24 would not fit an int.
    const uint32_t tag = _blob[0] | uint32_t(_blob[1]) << 8 | uint32_t(_blob[2]) << 16 | uint32_t(_blob[3]) << 24;
    BlobFactory factory = nullptr;
    if (!m_BlobFactories.TryGetValue(tag, factory))
        return nullptr;
    return factory(*this, _blob, _size);
}

void AssetManager::RecordAssetType(uint32_t _id, uint32_t _tag)
{
    m_AssetTypes.Insert(_id, _tag);
}

bool AssetManager::HasAsset(uint32_t _id) const
{
    return m_AssetTypes.ContainsKey(_id);
}

Object* AssetManager::GetAsset(uint32_t _id) const
{
    Object* object = nullptr;
    return m_Assets.TryGetValue(_id, object) ? object : nullptr;
}

uint32_t AssetManager::GetAssetType(uint32_t _id) const
{
    uint32_t tag = 0;
    return m_AssetTypes.TryGetValue(_id, tag) ? tag : 0;
}

int32_t AssetManager::GetPackfileState(const String& _name) const
{
    // An animations pack is listed under its name plus "_anims", so asking for the plain name says
    // nothing about it.
    for (const Packfile* pack : m_Packfiles) {
        if (pack->GetName() == _name)
            return kPackLoaded;
    }
    return kPackNotLoaded;
}

uint8_t AssetManager::GetAssetScale()
{
    ChooseAssetScale(GetScreenWidth());
    return s_assetScale;
}

void AssetManager::ChooseAssetScale(int32_t _screenWidth)
{
    // A width of 1079 gives 2 and 1080 gives 4. Later widths are ignored, so assets of one run
    // share a scale.
    if (s_assetScale == 0)
        s_assetScale = _screenWidth < 1080 ? 2 : 4;
}

void AssetManager::SetContentScale()
{
    // Until this runs the content scale stays 1, even if asset scale 4 has been chosen.
    s_contentScale = GetAssetScale() == 4 ? 0.5f : 1.0f;
}

float AssetManager::GetContentScale()
{
    return s_contentScale;
}

String AssetManager::GetScaledName(const String& _name, uint8_t _scale)
{
    return _name + "_x" + String::FromInt(_scale);
}

String AssetManager::GetScaledPackName(const String& _name, uint8_t _scale)
{
    // "menu" at scale 4 becomes "menu_x4.pack"; its animations pack is "menu_anims.pack", with no
    // scale in the name.
    return GetScaledName(_name, _scale) + ".pack";
}

String AssetManager::GetAnimsPackName(const String& _name)
{
    return _name + "_anims" + ".pack";
}

bool AssetManager::OpenPackStream(const String& _name, FileStream*& _stream, uint8_t& _scale, bool _animations)
{
    _stream = nullptr;
    if (_animations) {
        _scale = GetAssetScale();
        _stream = File(GetAnimsPackName(_name)).OpenStream();
        return _stream != nullptr;
    }
    // From 4 this tries 4, 3, 2 and 1 and stops at the first file that opens, leaving its scale in
    // _scale. The unsigned counter ends at 0 and does not wrap.
    for (uint8_t scale = GetAssetScale(); scale >= 1 && !_stream; --scale) {
        _stream = File(GetScaledPackName(_name, scale)).OpenStream();
        _scale = scale;
    }
    return _stream != nullptr;
}

Packfile* AssetManager::CreatePackfile(FileStream* _stream, uint8_t _scale, const String& _name)
{
    Packfile* pack = new Packfile(this);
    pack->SetScale(_scale);
    pack->SetName(_name);
    bool loaded = pack->LoadFromStream(_stream);
    // The stream is deleted whether or not the read worked, so the caller must not use it again.
    delete _stream;
    if (!loaded) {
        delete pack;
        return nullptr;
    }
    return pack;
}

void AssetManager::LoadPack(const String& _name, bool _animations)
{
    FileStream* stream = nullptr;
    uint8_t scale = 0;
    if (!OpenPackStream(_name, stream, scale, _animations))
        return;
    Packfile* pack = CreatePackfile(stream, scale, _animations ? _name + "_anims" : _name);
    if (!pack)
        return;
    for (const Packfile::Asset& asset : pack->GetAssets())
        m_Assets.Insert(asset.m_Id, asset.m_pObject);
    m_Packfiles.Add(pack);
}

void AssetManager::LoadPackfile(const String& _name)
{
    LoadPack(_name, false);
    // This is tried even if the main pack failed to load, since LoadPack reports no result.
    if (File(GetAnimsPackName(_name)).Exists())
        LoadPack(_name, true);
}

void AssetManager::UnloadPackfile(const String& _name, bool _animations)
{
    const String key = _animations ? _name + "_anims" : _name;
    for (uint32_t i = 0; i < m_Packfiles.GetCount(); ++i) {
        Packfile* pack = m_Packfiles[i];
        if (pack->GetName() != key)
            continue;
        // The ids must go while the pack still exists: its asset list is read here, and the map
        // would otherwise keep entries for a deleted pack.
        ForgetAssets(*pack);
        m_Packfiles.RemoveAt(i);
        delete pack;
        // Only the first pack of that name is unloaded. Returning at once also avoids using the
        // index after the removal.
        return;
    }
}

void AssetManager::ForgetAssets(const Packfile& _pack)
{
    for (const Packfile::Asset& asset : _pack.GetAssets()) {
        m_Assets.RemoveKey(asset.m_Id);
        m_AssetTypes.RemoveKey(asset.m_Id);
        // The types of a nested pack's assets were recorded too.
        if (IsInstanceOf<Packfile>(asset.m_pObject))
            ForgetAssets(*static_cast<const Packfile*>(asset.m_pObject));
    }
}

void AssetManager::UnloadAll(const String& _name)
{
    // Either call does nothing if its pack is not loaded.
    UnloadPackfile(_name, false);
    UnloadPackfile(_name, true);
}

} // namespace Kelvane::Engine
