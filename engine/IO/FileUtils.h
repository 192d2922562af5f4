#pragma once
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole-file and folder helpers for game code, on paths held as standard strings.
// Every path goes through the platform file layer (schemes and search order apply)
// unless a function says otherwise.
namespace Kelvane::Engine::FileUtils {

// CRC-32 of the whole file; 0 when it cannot be opened.
uint32_t GetFileCrc32(const std::string& _path);
// Unpacks "<name>.gz" into "<name>" beside it and removes the packed file; a path
// without scheme is in Documents, where the file layer writes it. The target is
// replaced whole, never left half written. False, with both files as they were,
// when the name has no extension, the file is not gzip data, it is corrupt or unpacks to more
// than _maxUnpackedSize bytes, or the target cannot be written.
bool UnpackGzFile(const std::string& _path, uint64_t _maxUnpackedSize = UINT64_MAX);
// The text after the last "."; empty when there is none.
std::string GetExtension(const std::string& _path);
// Makes every folder of the file path's folder part; always true.
bool CreateDirectories(const std::string& _path);
// Deletes every file of the folder (path ends with a separator); false when the
// folder cannot be opened or a deletion failed.
bool DeleteDirectoryContents(const std::string& _folder);
bool DeleteFile(const std::string& _path);
bool FileExists(const std::string& _path);
// Something of that name is in its writable folder (Documents for a plain relative path),
// even what cannot be opened as a file: a folder, a dangling link, a loop of links.
bool EntryExists(const std::string& _path);
// False when the source does not exist or the target cannot be written.
bool CopyFile(const std::string& _source, const std::string& _target);
// The whole file in a new[] buffer the caller deletes; _size is the bytes read.
bool ReadFile(const std::string& _path, char*& _buffer, size_t& _size);
// As ReadFile with a 0 byte after the data; _size is the file size.
bool ReadTextFile(const std::string& _path, char*& _buffer, size_t& _size);
// True when every byte was written.
bool WriteFile(const std::string& _path, const void* _data, size_t _length);
// Replaces the file whole, for files that must survive a crash: the bytes go to
// "<path>.tmp", are synced and renamed over the path, so the path always holds the
// old or the new file, never part of one. With _keepBackup the old file stays as
// "<path>.bak". New files are the user's alone (mode 0600). False, with the old
// file and backup in place, when a step fails; not for the bundle.
bool ReplaceFile(const std::string& _path, const void* _data, size_t _length, bool _keepBackup);
// Appends folder + name for every file of the folder (path ends with a separator).
bool ListDirectory(const std::string& _folder, std::vector<std::string>& _paths);

// Parses text from outside the program: strict JSON (comments allowed when asked)
// with a nesting limit. False, with the reason in _error, when it is not valid.
bool ParseJson(const char* _text, size_t _length, bool _allowComments, Json::Value& _value, std::string& _error);
// Parses with comments allowed and a nesting limit; false when the file is
// missing or the text is not valid JSON.
bool LoadJsonFile(const std::string& _path, Json::Value& _value);
bool LoadJsonFile(const char* _path, Json::Value& _value);
bool SaveJsonFile(const std::string& _path, const Json::Value& _value, bool _styled);
// Members of the source replace or are added to the target's; objects merge
// deeply, and a null member leaves an object it meets as it is. A target that is
// neither an object nor null becomes a copy of the source.
void MergeJson(const Json::Value& _source, Json::Value& _target);

} // namespace Kelvane::Engine::FileUtils
