/*
 * Keeps a version text for a record apart from its file, and can compute the file's MD5 afresh.
 * Reading a record also looks for the file, so a leftover entry cannot vouch for a deleted one.
 * Writing and removing touch the settings alone, which leaves callers to keep file and record in
 * step.
 */
#include "zcs/assets/Checksum.h"

#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/lang/Format.h"
#include "zcs/assets/AssetFiles.h"
#include "zcs/core/CloudSettings.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/core/MD5.h"

namespace zcs::assets {

namespace {

constexpr const char* kChecksumTag = "Assets";
constexpr const char* kRecordPrefix = "assets#";
constexpr std::size_t kReadChunk = 1024;

} // namespace

std::string Checksum::get(const std::string& _record)
{
    const std::string file = assetFile(_record);
    if (!io::AppDataFileSystem::isFile(file)) {
        ZCS_LOG(kChecksumTag, "%s not found, returning \"\"", file.c_str());
        return {};
    }
    const std::string value = core::CloudSettings::get(kRecordPrefix + _record);
    ZCS_LOG(kChecksumTag, "%s found, returning \"%s\"", file.c_str(), value.c_str());
    return value;
}

void Checksum::set(const std::string& _record, const std::string& _value)
{
    core::CloudSettings::set(kRecordPrefix + _record, _value);
}

void Checksum::remove(const std::string& _record)
{
    core::CloudSettings::remove(kRecordPrefix + _record);
}

std::string Checksum::calculate(const std::string& _record)
{
    const std::string file = assetFile(_record);
    if (!io::AppDataFileSystem::isFile(file)) {
        ZCS_LOG(kChecksumTag, "File %s not found", file.c_str());
        throw Exception(lang::Format("File {0} does not exist.", file).toString());
    }
    const lang::Ptr<io::InputStream> input = io::AppDataFileSystem::openInputStream(file);
    MD5 digest;
    unsigned char chunk[kReadChunk];
    // Reading in pieces keeps memory use independent of the asset's size; a read of 0 ends the
    // loop. With full reads, 2500 bytes arrive as 1024, 1024 and 452. An empty file gives the MD5
    // of no input.
    while (const uint64_t length = input->read(chunk, sizeof(chunk)))
        digest.update(chunk, static_cast<uint32_t>(length));
    digest.finalize();
    const std::string hex = digest.hexdigest();
    ZCS_LOG(kChecksumTag, "%s found, calculated MD5 = \"%s\"", file.c_str(), hex.c_str());
    return hex;
}

} // namespace zcs::assets
