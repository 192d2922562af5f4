/*
 * Turns a size index into the asset id of a font, with one getter for each language group. Each
 * getter holds its own four ids and leaves the range check and the lookup to Pick.
 */
#include "engine/Graphics/FontIds.h"

#include "engine/Core/Assert.h"

namespace Kelvane::Engine {

namespace {

constexpr const char* kSource = "source/FontIds";

uint32_t Pick(const uint32_t (&_ids)[4], int32_t _sizeIndex, int _line)
{
    // The cast folds both bounds into one test: -1 becomes 4294967295 and fails just as 4 does.
    // The getters pass different numbers as _line, so a failed assertion tells which of them was
    // called.
    if (uint32_t(_sizeIndex) > 3)
        AssertFailed(kSource, _line);
    return _ids[_sizeIndex];
}

} // namespace

uint32_t GetENFontAssetId(int32_t _sizeIndex)
{
    static constexpr uint32_t kIds[4] = {0x39B91EA5, 0x39BA1EE6, 0x39BB1F2A, 0xCC6A941D};
    return Pick(kIds, _sizeIndex, 54);
}

uint32_t GetKRFontAssetId(int32_t _sizeIndex)
{
    static constexpr uint32_t kIds[4] = {0xFB28A07C, 0xFB29A0BD, 0xFB2AA101, 0x833D65A2};
    return Pick(kIds, _sizeIndex, 78);
}

uint32_t GetRUFontAssetId(int32_t _sizeIndex)
{
    static constexpr uint32_t kIds[4] = {0xA8EE9A1B, 0xA8EF9A5C, 0xA8F09AA0, 0xDBDF12C3};
    return Pick(kIds, _sizeIndex, 90);
}

uint32_t GetCSFontAssetId(int32_t _sizeIndex)
{
    static constexpr uint32_t kIds[4] = {0x6DF2697C, 0x6DF369BD, 0x6DF46A01, 0xC40EDCA2};
    return Pick(kIds, _sizeIndex, 30);
}

uint32_t GetCTFontAssetId(int32_t _sizeIndex)
{
    static constexpr uint32_t kIds[4] = {0x7EE98C34, 0x7EEA8C75, 0x7EEB8CB9, 0x5CA81FEA};
    return Pick(kIds, _sizeIndex, 42);
}

uint32_t GetJPFontAssetId(int32_t _sizeIndex)
{
    static constexpr uint32_t kIds[4] = {0x4FECDF09, 0x4FEDDF4A, 0x4FEEDF8E, 0x99783755};
    return Pick(kIds, _sizeIndex, 66);
}

} // namespace Kelvane::Engine
