/*
 * Builds packs in memory, writes them into temporary folders and loads them through an asset
 * manager to check scales, id clashes, nesting, unloading and damaged files. Two registered
 * factories turn a blob into a small object holding its first value, so that value tells which
 * pack an asset came from. The scale is chosen through a static call and enters the file names, so
 * it has to be set before a pack is loaded. The last tests use the header reader and the asset
 * entries directly, without files.
 */
#include "engine/IO/tests/TempFolders.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Serialisation/Blob.h"
#include "engine/Serialisation/Packfile.h"
#include "tools/content/PackWriter.h"

#include <gtest/gtest.h>

using namespace Kelvane::Engine;
using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Tools::MakeTypeTag;
using Kelvane::Tools::PackWriter;

namespace {

const uint32_t kTextureTag = MakeTypeTag("Txtr");
const uint32_t kRegionTag = MakeTypeTag("TxRg");

// Stands in for an asset class: keeps the first 32-bit value of its data.
class TestAsset : public Object {
public:
    TestAsset(uint32_t _tag, uint32_t _value) : m_tag(_tag), m_value(_value) {}
    uint32_t m_tag;
    uint32_t m_value;
};

// A factory is not told the tag it was called for, so the tag is a template argument and each tag
// gets its own function. A blob too short for a 32-bit value gives null.
template <uint32_t Tag>
Object* MakeTestAsset(AssetManager&, const uint8_t* _blob, uint32_t _size)
{
    Blob blob(_blob, _size);
    uint32_t value = 0;
    if (!blob.ReadU32(value))
        return nullptr;
    return new TestAsset(Tag, value);
}

// The value is stored low byte first, then filler: Payload(1, 1) is 01 00 00 00 EE.
std::vector<uint8_t> Payload(uint32_t _value, size_t _extra = 0)
{
    std::vector<uint8_t> bytes = {uint8_t(_value), uint8_t(_value >> 8), uint8_t(_value >> 16), uint8_t(_value >> 24)};
    bytes.resize(bytes.size() + _extra, 0xEE);
    return bytes;
}

std::vector<uint8_t> Built(const PackWriter& _writer)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(_writer.Build(bytes, error));
    return bytes;
}

void Put(const std::filesystem::path& _path, const std::vector<uint8_t>& _bytes)
{
    TempFolders::Put(_path, std::string(_bytes.begin(), _bytes.end()));
}

// Gives 0 for an absent id, so the tests look up non-zero values. The cast is unchecked: the id
// must belong to a TestAsset, not to a nested pack.
uint32_t ValueOf(const AssetManager& _manager, uint32_t _id)
{
    const TestAsset* asset = static_cast<const TestAsset*>(_manager.GetAsset(_id));
    return asset ? asset->m_value : 0;
}

// The folders are a base class, so they exist before the manager and are destroyed after it.
struct Assets : TempFolders {
    AssetManager manager;
    Assets()
    {
        // 1536 selects scale 4, hence the _x4 names in the tests below. The factories must be in
        // place before any load, because a blob whose tag has none is skipped.
        AssetManager::ChooseAssetScale(1536);
        manager.RegisterBlobFactory(kTextureTag, MakeTestAsset<MakeTypeTag("Txtr")>);
        manager.RegisterBlobFactory(kRegionTag, MakeTestAsset<MakeTypeTag("TxRg")>);
    }
};

} // namespace

TEST(AssetManagerScale, NamesAndTheFallBackFromFourToTwo)
{
    Assets assets;
    EXPECT_STREQ(AssetManager::GetScaledPackName(String("ui"), 2).CStr(), "ui_x2.pack");
    EXPECT_STREQ(AssetManager::GetAnimsPackName(String("ui")).CStr(), "ui_anims.pack");
    ASSERT_EQ(AssetManager::GetAssetScale(), 4);
    AssetManager::SetContentScale();
    EXPECT_EQ(AssetManager::GetContentScale(), 0.5f);

    PackWriter x2;
    x2.AddBlob(1, kTextureTag, Payload(22));
    PackWriter x1;
    x1.AddBlob(1, kTextureTag, Payload(11));
    // There is no ui_x4.pack, so the load at scale 4 falls back to x2; the value 22 instead of 11
    // shows which file was taken.
    Put(assets.Bundle() / "ui_x2.pack", Built(x2));
    Put(assets.Bundle() / "ui_x1.pack", Built(x1));
    assets.manager.LoadPackfile(String("ui"));
    ASSERT_EQ(assets.manager.GetPackfiles().GetCount(), 1u);
    EXPECT_EQ(assets.manager.GetPackfiles()[0]->GetScale(), 2);
    EXPECT_EQ(ValueOf(assets.manager, 1), 22u);
    EXPECT_EQ(assets.manager.GetPackfileState(String("ui")), 3);
    EXPECT_EQ(assets.manager.GetPackfileState(String("other")), 0);

    PackWriter x4;
    x4.AddBlob(2, kTextureTag, Payload(44));
    Put(assets.Bundle() / "big_x4.pack", Built(x4));
    assets.manager.LoadPackfile(String("big"));
    EXPECT_EQ(assets.manager.GetPackfiles()[1]->GetScale(), 4);
    assets.manager.LoadPackfile(String("missing"));
    EXPECT_EQ(assets.manager.GetPackfiles().GetCount(), 2u);
}

TEST(AssetManagerAssets, FactoriesByTagFirstIdWinsAndUnload)
{
    Assets assets;
    PackWriter first;
    // The 13 bytes are an 8-byte blob head and 5 bytes of payload.
    first.AddBlob(7, kTextureTag, Payload(1, 1));  // a 13-byte blob padded to 16
    first.AddBlob(8, kRegionTag, Payload(2));
    first.AddBlob(9, MakeTypeTag("Zzzz"), Payload(3)); // no factory: skipped
    PackWriter second;
    // Id 8 is in both packs with a different tag and value, so the lookups below show which one
    // the manager kept.
    second.AddBlob(8, kTextureTag, Payload(99));
    second.AddBlob(10, kRegionTag, Payload(4));
    Put(assets.Documents() / "a_x4.pack", Built(first));
    Put(assets.Documents() / "b_x4.pack", Built(second));

    assets.manager.LoadPackfile(String("a"));
    assets.manager.LoadPackfile(String("b"));
    EXPECT_EQ(ValueOf(assets.manager, 7), 1u);
    EXPECT_EQ(assets.manager.GetAssetType(7), kTextureTag);
    EXPECT_EQ(ValueOf(assets.manager, 8), 2u);        // the first pack's object stays
    EXPECT_EQ(assets.manager.GetAssetType(8), kRegionTag);
    // The clash does not shorten the second pack's own list: it still holds ids 8 and 10.
    EXPECT_EQ(assets.manager.GetPackfiles()[1]->GetAssets().GetCount(), 2u);
    EXPECT_FALSE(assets.manager.HasAsset(9));
    EXPECT_EQ(assets.manager.GetPackfiles()[0]->GetAssets().GetCount(), 2u);

    assets.manager.UnloadAll(String("a"));
    EXPECT_FALSE(assets.manager.HasAsset(7));
    EXPECT_EQ(assets.manager.GetAsset(7), nullptr);
    // Unloading the first pack removes id 8 altogether; the second pack's entry for it does not
    // take its place.
    EXPECT_FALSE(assets.manager.HasAsset(8));
    EXPECT_EQ(ValueOf(assets.manager, 10), 4u);
    assets.manager.UnloadPackfile(String("a"), false); // not loaded: nothing happens
    EXPECT_EQ(assets.manager.GetPackfiles().GetCount(), 1u);
}

TEST(AssetManagerAssets, AnimationsEmptyAndNestedPacks)
{
    Assets assets;
    PackWriter empty;
    PackWriter anims;
    anims.AddBlob(50, kTextureTag, Payload(5));
    PackWriter inner;
    inner.SetHeaderBytes(3, 4);
    inner.AddBlob(21, kTextureTag, Payload(21, 1));
    inner.AddBlob(22, kRegionTag, Payload(22));
    inner.AddBlob(23, kRegionTag, Payload(23));
    PackWriter outer;
    outer.AddPack(20, inner);
    Put(assets.Documents() / "e_x4.pack", Built(empty));
    Put(assets.Documents() / "e_anims.pack", Built(anims));
    Put(assets.Documents() / "n_x4.pack", Built(outer));

    assets.manager.LoadPackfile(String("e"));
    // One call loaded two packs: the one without assets, which still counts as loaded, and the
    // animation pack of the same base name.
    ASSERT_EQ(assets.manager.GetPackfiles().GetCount(), 2u);
    EXPECT_EQ(assets.manager.GetPackfileState(String("e")), 3);
    EXPECT_STREQ(assets.manager.GetPackfiles()[1]->GetName().CStr(), "e_anims");
    EXPECT_EQ(ValueOf(assets.manager, 50), 5u);

    assets.manager.LoadPackfile(String("n"));
    const Packfile* nested = static_cast<const Packfile*>(assets.manager.GetAsset(20));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(assets.manager.GetAssetType(20), Packfile::kTypeTag);
    EXPECT_EQ(nested->GetHeaderByte1(), 3);
    EXPECT_EQ(nested->GetHeaderByte2(), 4);
    ASSERT_EQ(nested->GetAssets().GetCount(), 3u);
    // The capacity equals the count, so the array was reserved once from the header and did not
    // grow while the three assets were added.
    EXPECT_EQ(nested->GetAssets().GetCapacity(), 3u);
    EXPECT_EQ(static_cast<const TestAsset*>(nested->GetAssets()[2].m_pObject)->m_value, 23u);
    // Nested assets record their types but are found through their pack.
    EXPECT_EQ(assets.manager.GetAssetType(22), kRegionTag);
    assets.manager.UnloadAll(String("n"));
    EXPECT_FALSE(assets.manager.HasAsset(20));
    EXPECT_FALSE(assets.manager.HasAsset(22));
}

TEST(AssetManagerAssets, CorruptPacksFailTheirLoadOnly)
{
    Assets assets;
    PackWriter writer;
    writer.AddBlob(1, kTextureTag, Payload(1));
    writer.AddBlob(2, kTextureTag, Payload(2));
    const std::vector<uint8_t> good = Built(writer);

    // Each case breaks one rule of the layout: a 16-byte header with the asset count from byte 10,
    // then the table, then the blobs. Cutting to 10 bytes ends inside the header, cutting to 20
    // inside the table. Byte 23 is the high byte of the first blob's size and makes it huge; byte
    // 20 is its low byte, and 4 is less than the 8-byte head.
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
    } cases[] = {
        {"header cut", [](std::vector<uint8_t>& _b) { _b.resize(10); }},
        {"table cut", [](std::vector<uint8_t>& _b) { _b.resize(20); }},
        {"blob cut", [](std::vector<uint8_t>& _b) { _b.resize(_b.size() - 8); }},
        {"huge count", [](std::vector<uint8_t>& _b) { _b[10] = 0xFF; _b[11] = 0xFF; }},
        {"huge blob", [](std::vector<uint8_t>& _b) { _b[23] = 0x7F; }},
        {"blob under its head", [](std::vector<uint8_t>& _b) { _b[20] = 4; }},
    };
    for (const Case& c : cases) {
        // Damage starts from a fresh copy, so the cases do not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        Put(assets.Documents() / "bad_x4.pack", bytes);
        assets.manager.LoadPackfile(String("bad"));
        EXPECT_EQ(assets.manager.GetPackfileState(String("bad")), 0) << c.name;
        // Even when just the end of the last blob is missing, the intact first asset must not be
        // left behind.
        EXPECT_FALSE(assets.manager.HasAsset(1)) << c.name;
    }

    // A nested pack whose table runs past its blob is skipped; its siblings load.
    std::vector<uint8_t> inner = good;
    // The inner pack holds two assets but now claims nine.
    inner[10] = 9;
    PackWriter outer;
    outer.AddRawBlob(5, inner);
    outer.AddBlob(6, kTextureTag, Payload(6));
    Put(assets.Documents() / "outer_x4.pack", Built(outer));
    assets.manager.LoadPackfile(String("outer"));
    EXPECT_FALSE(assets.manager.HasAsset(5));
    EXPECT_EQ(ValueOf(assets.manager, 6), 6u);
}

TEST(PackfileHeader, ReadHeaderReservesExactlyAndPointsAtTheTable)
{
    AssetManager manager;
    for (uint32_t count : {3u, 0u}) {
        PackWriter writer;
        for (uint32_t i = 0; i < count; ++i)
            writer.AddBlob(i, kTextureTag, Payload(i));
        std::vector<uint8_t> bytes = Built(writer);
        Packfile pack(&manager);
        Blob blob(bytes.data(), uint32_t(bytes.size()));
        // The header is 16 bytes long, and the returned pointer is where the table starts. No
        // asset is created here, yet room for the exact count is already reserved, which for an
        // empty pack is none.
        EXPECT_EQ(pack.ReadHeader(blob), bytes.data() + 16);
        EXPECT_EQ(pack.GetAssetCount(), count);
        EXPECT_EQ(pack.GetAssets().GetCapacity(), count);
    }
}

TEST(PackfileAssets, NeverCompareEqualEvenToACopy)
{
    Array<Packfile::Asset> assets;
    // Searching by value finds nothing, even with equal id and pointer, so Contains and Remove are
    // no use for these entries; look them up by their fields instead.
    assets.Add({7, nullptr});
    const Packfile::Asset copy = assets[0];
    EXPECT_FALSE(assets.Contains(copy));
    EXPECT_FALSE(assets.Remove(copy));
    EXPECT_EQ(assets.GetCount(), 1u);
}
