/*
 * Loads the bytes by two routes: as a scratch pack file through the AssetManager, and as a nested
 * pack blob in memory. MakeProbe is registered for three asset tags, so entries with those tags
 * have their content read as well. The seed is a pack with two blobs and a pack inside it.
 */
#include "engine/IO/File.h"
#include "engine/IO/FileStream.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Serialisation/Blob.h"
#include "engine/Serialisation/Packfile.h"
#include "tools/content/PackWriter.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <cstring>

namespace Kelvane::Tools {

namespace {

using namespace Kelvane::Engine;

// An asset that reads a little of everything a real asset class reads.
class ProbeAsset : public Object {};

// Overrun is tested once after the last read, so a short blob goes through all the reads before
// the factory gives null.
Object* MakeProbe(AssetManager&, const uint8_t* _blob, uint32_t _size)
{
    Blob blob(_blob, _size);
    uint32_t count = 0;
    String text;
    float value = 0;
    blob.ReadU32(count);
    blob.ReadString(text);
    blob.ReadF32(value);
    // Skips 0 to 63 bytes as the input says: a count of 70 skips 6.
    blob.Skip(count % 64);
    return blob.HasOverrun() ? nullptr : new ProbeAsset();
}

const uint32_t kProbeTags[] = {MakeTypeTag("Txtr"), MakeTypeTag("TxRg"), MakeTypeTag("FlAn")};

} // namespace

int FuzzPack(const uint8_t* _data, size_t _size)
{
    AssetManager manager;
    for (uint32_t tag : kProbeTags)
        manager.RegisterBlobFactory(tag, MakeProbe);

    // As a file, through the manager's whole load path.
    AssetManager::ChooseAssetScale(1);
    PutScratchFile("fuzz_x2.pack", _data, _size);
    manager.LoadPackfile(String("ram://fuzz"));
    for (const Packfile* pack : manager.GetPackfiles())
        for (const Packfile::Asset& asset : pack->GetAssets())
            manager.HasAsset(asset.m_Id);
    manager.UnloadAll(String("ram://fuzz"));

    // As a nested pack held in memory.
    if (_size <= 0xFFFFFFFFu) {
        // A copy, because the tag is written over its start and the input itself must stay
        // unchanged.
        std::vector<uint8_t> blob(_data, _data + _size);
        if (blob.size() >= 4)
            std::memcpy(blob.data(), "Pack", 4);
        delete manager.CreateFromBlob(blob.data(), uint32_t(blob.size()));
    }
    return 0;
}

std::vector<std::vector<uint8_t>> PackSeeds()
{
    PackWriter inner;
    // MakeProbe reads this as the count 3, the string "name" with its ending zero, the float 1.0,
    // and three bytes to skip.
    const uint8_t text[] = {3, 0, 0, 0, 'n', 'a', 'm', 'e', 0, 0, 0, 0x80, 0x3F, 1, 2, 3};
    inner.AddBlob(11, MakeTypeTag("TxRg"), text);
    PackWriter outer;
    outer.SetHeaderBytes(1, 2);
    outer.AddBlob(1, MakeTypeTag("Txtr"), text);
    // Five bytes hold the count and a lone 'n', so the string has no end and the probe meets a
    // short blob.
    outer.AddBlob(2, MakeTypeTag("FlAn"), std::span(text, 5));
    outer.AddPack(3, inner);
    std::vector<uint8_t> bytes;
    std::string error;
    outer.Build(bytes, error);
    return {bytes};
}

} // namespace Kelvane::Tools
