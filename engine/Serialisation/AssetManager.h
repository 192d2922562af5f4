#pragma once
#include "engine/Collections/Array.h"
#include "engine/Collections/Map.h"
#include "engine/Core/String.h"
#include "engine/Serialisation/Blob.h"
#include "engine/Serialisation/PackInMemory.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kelvane::Engine {

class FileStream;
class Object;
class Packfile;

// Loads and unloads pack files by base name, picking the resolution variant for
// the screen, and keeps every asset object findable by its 32-bit id.
class AssetManager {
public:
    // Builds the object of one blob (tag and size word first) read through a Blob
    // cursor; null when the blob is not one it can read.
    using BlobFactory = Object* (*)(AssetManager& _manager, const uint8_t* _blob, uint32_t _size);

    enum ePackfileState : int32_t { kPackNotLoaded = 0, kPackLoaded = 3 };

    // Starts with the factories of every asset class the program has: "Pack" of its
    // own and those the classes add at start-up (AddStandardFactory).
    AssetManager();
    virtual ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // The pack of the asset scale (falling back to smaller scales), then its
    // animations pack when that file exists. Missing packs are skipped.
    virtual void LoadPackfile(const String& _name);
    virtual void UnloadPackfile(const String& _name, bool _animations);
    virtual void UnloadAll(const String& _name);

    // Called once per class from the class's own source file, during static
    // initialisation, so every program that has the class can read its blobs;
    // the result only serves to run it there.
    static bool AddStandardFactory(uint32_t _tag, BlobFactory _factory);
    // Replaces the factory of a tag in this manager.
    void RegisterBlobFactory(uint32_t _tag, BlobFactory _factory);
    Object* CreateFromBlob(const uint8_t* _blob, uint32_t _size);
    // The pack being read while all its blobs lie in memory, for factories that look beside
    // their own blob; null otherwise. Set by the pack for the time of its read.
    const PackInMemory* GetPackBeingRead() const { return m_pPackBeingRead; }
    void SetPackBeingRead(const PackInMemory* _pack) { m_pPackBeingRead = _pack; }
    // The first type recorded for an id stays.
    void RecordAssetType(uint32_t _id, uint32_t _tag);

    bool HasAsset(uint32_t _id) const;
    // The object registered for the id; null when none is loaded.
    Object* GetAsset(uint32_t _id) const;
    uint32_t GetAssetType(uint32_t _id) const;
    int32_t GetPackfileState(const String& _name) const;
    const Array<Packfile*>& GetPackfiles() const { return m_Packfiles; }

    // 2 on screens narrower than 1080 pixels, else 4; chosen once per process.
    static uint8_t GetAssetScale();
    // Chooses the scale for a screen of this width unless one was chosen already.
    static void ChooseAssetScale(int32_t _screenWidth);
    // The factor texture regions apply to their pack sizes: 1 at scale 2, 0.5 at 4.
    static void SetContentScale();
    static float GetContentScale();

    static String GetScaledName(const String& _name, uint8_t _scale);
    static String GetScaledPackName(const String& _name, uint8_t _scale);
    static String GetAnimsPackName(const String& _name);

    bool OpenPackStream(const String& _name, FileStream*& _stream, uint8_t& _scale, bool _animations);
    // A new pack read from the stream (which is destroyed); null when it is corrupt.
    Packfile* CreatePackfile(FileStream* _stream, uint8_t _scale, const String& _name);

private:
    void LoadPack(const String& _name, bool _animations);
    // Removes the pack's ids, and those of packs nested in it, from the maps.
    void ForgetAssets(const Packfile& _pack);

    Array<Packfile*> m_Packfiles;
    Map<uint32_t, Object*> m_Assets;
    Map<uint32_t, uint32_t> m_AssetTypes;
    Map<uint32_t, BlobFactory> m_BlobFactories;
    const PackInMemory* m_pPackBeingRead = nullptr;
};

// The usual factory body: the new asset reads the blob; one that cannot is
// deleted and null given, so the pack logs and skips it.
template <typename T>
Object* ReadAssetBlob(T* _asset, const uint8_t* _blob, uint32_t _size)
{
    Blob blob(_blob, _size);
    if (!_asset->LoadFromBlob(blob)) {
        delete _asset;
        return nullptr;
    }
    return _asset;
}

} // namespace Kelvane::Engine
