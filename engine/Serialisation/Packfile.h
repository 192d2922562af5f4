#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Class.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {

class AssetManager;
class Blob;
class FileStream;

// Four-character type tags read as little-endian 32-bit values.
constexpr uint32_t MakeTypeTag(char _a, char _b, char _c, char _d)
{
    return uint32_t(uint8_t(_a)) | uint32_t(uint8_t(_b)) << 8 | uint32_t(uint8_t(_c)) << 16 | uint32_t(uint8_t(_d)) << 24;
}

// A loaded pack file: a table of {asset id, blob size} and one object per blob,
// made by the asset manager's factory for the blob's tag. The pack owns the objects.
// A pack can itself be a blob ("Pack") inside another pack.
class Packfile : public Object {
    KELVANE_CLASS(Packfile, Object)

public:
    static constexpr uint32_t kTypeTag = MakeTypeTag('P', 'a', 'c', 'k');
    static constexpr uint32_t kHeaderSize = 16;

    struct Entry {
        uint32_t m_Id;
        uint32_t m_Size; // of the whole blob, tag and size word included
    };
    struct Asset {
        uint32_t m_Id;
        Object* m_pObject;
    };

    // Assets are made through _manager's factories and their types recorded there.
    explicit Packfile(AssetManager* _manager);
    ~Packfile() override;
    Packfile(const Packfile&) = delete;
    Packfile& operator=(const Packfile&) = delete;

    // A nested pack from its blob; false (logged) when the table does not fit the blob.
    virtual bool LoadFromBlob(Blob& _blob);
    // Packs are written by the pack writer tool, never by the engine.
    virtual void Serialise();
    virtual uint32_t GetTypeTag() const { return kTypeTag; }
    // A pack file; false (logged with the pack's name) when its table or blobs do
    // not fit the file. A null stream does nothing.
    virtual bool LoadFromStream(FileStream* _stream);

    // Reads the header behind the tag and size; the address of the entry table.
    const uint8_t* ReadHeader(Blob& _blob);
    // Creates the blob's object and records it; a blob no factory accepts is
    // logged and skipped.
    void AddAsset(const uint8_t* _blob, const Entry& _entry);

    const Array<Asset>& GetAssets() const { return m_Assets; }
    uint16_t GetAssetCount() const { return m_AssetCount; }
    uint8_t GetScale() const { return m_Scale; }
    void SetScale(uint8_t _scale) { m_Scale = _scale; }
    const String& GetName() const { return m_Name; }
    void SetName(const String& _name) { m_Name = _name; }
    uint8_t GetHeaderByte1() const { return m_HeaderByte1; }
    uint8_t GetHeaderByte2() const { return m_HeaderByte2; }

private:
    // Checks the entries against the bytes that follow the table.
    bool CheckEntries(const uint8_t* _table, uint64_t _available, uint32_t& _largest) const;
    // Every blob, all lying in memory from _blobs on, shown to the factories as the pack being read;
    // _keeper keeps that memory for an asset that reads its blob later (null: it is reused).
    void AddAssetsInMemory(const uint8_t* _table, const uint8_t* _blobs, const std::shared_ptr<const uint8_t>& _keeper);
    void LogBad(const char* _what) const;

    AssetManager* m_pManager;
    const uint8_t* m_pEntryTable = nullptr;
    uint8_t m_HeaderByte1 = 0;
    uint8_t m_HeaderByte2 = 0;
    uint16_t m_AssetCount = 0;
    uint8_t m_Scale = 0;
    String m_Name;
    Array<Asset> m_Assets;
};

// Assets are found by id, never by value: two records never compare equal.
template <>
struct ElementEquality<Packfile::Asset> {
    static bool Equal(const Packfile::Asset&, const Packfile::Asset&) { return false; }
};

} // namespace Kelvane::Engine
