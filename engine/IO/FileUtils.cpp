/*
 * Handles files and JSON documents by path and keeps no state between calls. Most work goes
 * through the platform file layer, which understands path schemes; code that uses zlib, stdio or
 * std::filesystem directly first turns the path into a real one and refuses bundle paths.
 * Whole-file reads meet in ReadWhole, whose new[] buffer passes to the caller to be freed with
 * delete[]. JSON loading runs through ReadTextFile and ParseJson, and saving ends in WriteFile.
 */
#include "engine/IO/FileUtils.h"

#include "engine/Core/Log.h"
#include "engine/IO/PlatformFile.h"
#include "platform/device/DurableFile.h"

#include <json/reader.h>
#include <json/writer.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace Kelvane::Engine::FileUtils {

namespace {

// Bytes per round in the checksum and unpacking loops. Their buffers of this size sit on the
// stack, so a larger value costs stack space.
constexpr size_t kPieceSize = 10000;
// Deep enough for any of our documents, shallow enough that a hostile one cannot
// exhaust the stack.
constexpr int kJsonNestingLimit = 256;

using Platform::File::Close;

// Closes the handle on every way out of a function. unique_ptr skips the deleter for null, so a
// failed open never reaches Close.
struct HandleCloser {
    void operator()(void* _handle) const { Close(_handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle OpenPath(const std::string& _path, bool _forWriting)
{
    return Handle(Platform::File::Open(String(_path.c_str()), _forWriting));
}

// The real path of a file the layer would write: its folder for "ram:" and
// "cache:", Documents for a relative path without scheme, an absolute one as it
// is. Null for the bundle.
bool RealWritablePath(const std::string& _path, std::string& _real)
{
    const String path(_path.c_str());
    int32_t scheme = Platform::File::GetScheme(path);
    if (scheme == Platform::File::kSchemeBundle)
        return false;
    // A relative path such as "save/a.json" moves to Documents here, while "/tmp/a.json" keeps the
    // search scheme and is passed through unresolved below.
    if (scheme == Platform::File::kSchemeSearch && !_path.empty() && _path[0] != '/')
        scheme = Platform::File::kSchemeDocuments;
    _real = scheme == Platform::File::kSchemeSearch ? _path : Platform::File::ResolvePath(path, scheme).CStr();
    return true;
}

// On false the outputs are untouched and there is nothing to free. On true the caller owns
// _buffer, even for an empty file. _size is the count the read delivered and leaves out the _extra
// bytes.
bool ReadWhole(const std::string& _path, char*& _buffer, size_t& _size, size_t _extra)
{
    Handle handle = OpenPath(_path, false);
    if (!handle)
        return false;
    int32_t size = Platform::File::GetSize(handle.get());
    if (size < 0)
        return false;
    // The trailing parentheses zero the whole block, so the _extra bytes are zero before anything
    // is read.
    _buffer = new char[size_t(size) + _extra]();
    int32_t got = size > 0 ? Platform::File::Read(_buffer, size, handle.get()) : 0;
    _size = got < 0 ? 0 : size_t(got);
    return true;
}

} // namespace

// Feeds the file through zlib's running CRC piece by piece, so memory use does not grow with the
// file. The result is 0 for a file that cannot be opened and also for an empty one, so 0 alone
// does not tell them apart.
uint32_t GetFileCrc32(const std::string& _path)
{
    Handle handle = OpenPath(_path, false);
    if (!handle)
        return 0;
    uLong crc = crc32(0, nullptr, 0);
    unsigned char piece[kPieceSize];
    for (int32_t got; (got = Platform::File::Read(piece, kPieceSize, handle.get())) > 0;)
        crc = crc32(crc, piece, uInt(got));
    return uint32_t(crc);
}

// Unpacks "data/a.json.gz" to "data/a.json" and deletes the packed file on success. On failure the
// packed file stays, and the partial output is removed.
bool UnpackGzFile(const std::string& _path, uint64_t _maxUnpackedSize)
{
    // The target drops the extension; a name without one would be its own input.
    const size_t dot = _path.rfind('.');
    // A dot before the last slash belongs to a folder: in "v1.2/data" the dot is at 2 and the
    // slash at 4, so the name has no extension and is refused.
    const size_t slash = _path.find_last_of("/\\");
    std::string packed;
    std::string target;
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)
        || !RealWritablePath(_path, packed) || !RealWritablePath(_path.substr(0, dot), target))
        return false;

    gzFile in = gzopen(packed.c_str(), "rb");
    if (!in)
        return false;
    // Beside the target, which stays as it was until the whole file is there.
    const std::string unpacking = target + ".unpacking";
    FILE* out = std::fopen(unpacking.c_str(), "wb");
    if (!out) {
        gzclose(in);
        return false;
    }
    bool ok = true;
    uint64_t total = 0;
    char piece[kPieceSize];
    for (;;) {
        int got = gzread(in, piece, kPieceSize);
        if (got > 0)
            total += uint64_t(got);
        // The total is checked before the write, so no more than the limit reaches the disk. With
        // a limit of 15000, a first piece of 10000 is written, and a second full one makes 20000
        // and stops the loop unwritten.
        if (got < 0 || total > _maxUnpackedSize
            || (got > 0 && std::fwrite(piece, 1, size_t(got), out) != size_t(got))) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
    }
    // zlib passes bytes that are not gzip through as they are: no packed data.
    ok = ok && gzdirect(in) == 0;
    // The calls stand left of && so that both files are closed even after a failure. gzclose also
    // reports a stream that ended too early, and fclose flushes buffered bytes, so a failed write
    // may only show there. The rename has to wait for both results.
    ok = gzclose(in) == Z_OK && ok;
    ok = std::fclose(out) == 0 && ok;
    ok = ok && std::rename(unpacking.c_str(), target.c_str()) == 0;
    if (!ok) {
        LogError(("gzip file could not be unpacked: " + _path).c_str());
        std::remove(unpacking.c_str());
        return false;
    }
    // Only now is the target in place, so the packed file can go without losing the data.
    std::remove(packed.c_str());
    return true;
}

std::string GetExtension(const std::string& _path)
{
    size_t dot = _path.rfind('.');
    return dot == std::string::npos ? std::string() : _path.substr(dot + 1);
}

// Creates the folders leading to _path but not its last part: "a/b/c.txt" makes "a" and then
// "a/b". A path ending in a slash has its last folder made too. Parents come first, and
// backslashes are rebuilt as "/".
bool CreateDirectories(const std::string& _path)
{
    size_t last = _path.find_last_of("/\\");
    if (last == std::string::npos)
        return true;
    const std::string folder = _path.substr(0, last);
    std::string built;
    size_t start = 0;
    for (;;) {
        size_t end = folder.find_first_of("/\\", start);
        built += folder.substr(start, end == std::string::npos ? std::string::npos : end - start);
        Platform::File::CreateDirectory(String(built.c_str()));
        if (end == std::string::npos)
            return true;
        built += "/";
        start = end + 1;
    }
}

bool DeleteDirectoryContents(const std::string& _folder)
{
    std::vector<std::string> paths;
    if (!ListDirectory(_folder, paths))
        return false;
    bool all = true;
    // Delete stands left of && so that one failure does not keep the remaining entries from being
    // tried.
    for (const std::string& path : paths)
        all = Platform::File::Delete(String(path.c_str())) && all;
    return all;
}

bool DeleteFile(const std::string& _path)
{
    return Platform::File::Delete(String(_path.c_str()));
}

bool FileExists(const std::string& _path)
{
    return Platform::File::Exists(String(_path.c_str()));
}

// Looks at the entry itself without following links, so a link whose target is gone still counts
// as existing. Bundle paths give false.
bool EntryExists(const std::string& _path)
{
    std::string real;
    if (!RealWritablePath(_path, real))
        return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(real, error));
}

// Holds the whole source in memory, and creates the target's folders only once the source has been
// read.
bool CopyFile(const std::string& _source, const std::string& _target)
{
    char* buffer = nullptr;
    size_t size = 0;
    if (!FileExists(_source) || !ReadFile(_source, buffer, size))
        return false;
    CreateDirectories(_target);
    bool written = WriteFile(_target, buffer, size);
    delete[] buffer;
    return written;
}

bool ReadFile(const std::string& _path, char*& _buffer, size_t& _size)
{
    return ReadWhole(_path, _buffer, _size, 0);
}

// One byte more than the file is requested for the terminator, which _size does not count: a file
// of 4 bytes gets a buffer of 5, with _size 4 and the zero at index 4.
bool ReadTextFile(const std::string& _path, char*& _buffer, size_t& _size)
{
    if (!ReadWhole(_path, _buffer, _size, 1))
        return false;
    _buffer[_size] = '\0';
    return true;
}

bool WriteFile(const std::string& _path, const void* _data, size_t _length)
{
    Handle handle = OpenPath(_path, true);
    if (!handle)
        return false;
    // With no bytes to write, a successful open is enough and _data is not used. Otherwise a
    // partial write counts as failure.
    return _length == 0 || Platform::File::WriteBytes(_data, int32_t(_length), handle.get()) == int32_t(_length);
}

bool ReplaceFile(const std::string& _path, const void* _data, size_t _length, bool _keepBackup)
{
    // Where the layer writes: a path without scheme lands in Documents.
    const String path(_path.c_str());
    int32_t scheme = Platform::File::GetScheme(path);
    if (scheme == Platform::File::kSchemeBundle)
        return false;
    if (scheme == Platform::File::kSchemeSearch && _path[0] != '/')
        scheme = Platform::File::kSchemeDocuments;
    const std::string real = scheme == Platform::File::kSchemeSearch ? _path
                                                                     : Platform::File::ResolvePath(path, scheme).CStr();
    std::error_code ignored;
    // An error here is dropped because the result that counts is that of the replacement below,
    // which supplies the text to log.
    std::filesystem::create_directories(std::filesystem::path(real).parent_path(), ignored);
    std::string error;
    if (!Kelvane::Platform::ReplaceFileDurably(real, _data, _length, _keepBackup, error)) {
        LogError(error.c_str());
        return false;
    }
    return true;
}

// Appends to _paths without clearing it. Names are joined to _folder as they are, so the folder
// has to bring its own separator: "saves/" and "a.json" give "saves/a.json".
bool ListDirectory(const std::string& _folder, std::vector<std::string>& _paths)
{
    void* directory = Platform::File::OpenDirectory(String(_folder.c_str()));
    if (!directory)
        return false;
    while (const char* name = Platform::File::ReadDirectoryEntry(directory))
        _paths.push_back(_folder + name);
    Platform::File::CloseDirectory(directory);
    return true;
}

bool ParseJson(const char* _text, size_t _length, bool _allowComments, Json::Value& _value, std::string& _error)
{
    Json::CharReaderBuilder builder;
    // Strict mode has to come first, since it sets comments and the stack limit itself and would
    // overwrite the two settings below. It also rejects duplicate keys and anything after the
    // document.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["allowComments"] = _allowComments;
    builder["stackLimit"] = kJsonNestingLimit;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(_text, _text + _length, &_value, &_error);
    } catch (const Json::Exception& _exception) {
        // The reader throws when the nesting limit is passed.
        _error = _exception.what();
        return false;
    }
}

bool LoadJsonFile(const std::string& _path, Json::Value& _value)
{
    char* text = nullptr;
    size_t size = 0;
    if (!ReadTextFile(_path, text, size))
        return false;
    // Takes over the new[] buffer, so it is freed on every path once parsing is done.
    std::unique_ptr<char[]> owned(text);
    std::string errors;
    const bool parsed = ParseJson(text, size, true, _value, errors);
    if (!parsed)
        LogError(("JSON file " + _path + " is not valid: " + errors).c_str());
    return parsed;
}

bool LoadJsonFile(const char* _path, Json::Value& _value)
{
    // Building a std::string from null is undefined, so null becomes an empty path.
    return LoadJsonFile(std::string(_path ? _path : ""), _value);
}

bool SaveJsonFile(const std::string& _path, const Json::Value& _value, bool _styled)
{
    Json::StreamWriterBuilder builder;
    // An empty indentation makes the writer put the document on one line.
    builder["indentation"] = _styled ? "   " : "";
    const std::string text = Json::writeString(builder, _value);
    return WriteFile(_path, text.data(), text.size());
}

// Lays _source over _target, going down into objects and replacing other values, arrays included,
// as a whole. Merging {"a":2,"b":{"y":3}} into {"a":1,"b":{"x":1}} gives
// {"a":2,"b":{"x":1,"y":3}}.
void MergeJson(const Json::Value& _source, Json::Value& _target)
{
    // A null target passes this test and is filled like an empty object; any other non-object is
    // overwritten.
    if (!_target.isObject() && !_target.isNull()) {
        _target = _source;
        return;
    }
    if (!_source.isObject())
        return;
    for (const std::string& name : _source.getMemberNames()) {
        const Json::Value& member = _source[name];
        // A null member replaces a plain value but leaves an object as it is.
        if (_target.isMember(name) && (member.isObject() || member.isNull()))
            MergeJson(member, _target[name]);
        else
            _target[name] = member;
    }
}

} // namespace Kelvane::Engine::FileUtils
