#pragma once
#include "engine/Core/String.h"

#include <json/value.h>

#include <functional>
#include <string>
#include <string_view>

namespace Kelvane::Fizzgrove::SaveFile {

// Scrambled save files (the profile, the local settings, the refresh token, the
// landing offer's claim), which GameHelper's WriteEncryptedFile and
// ReadEncryptedFile give the game. A file is a small header, the text XORed with the
// save-file key, and the 4-byte check value of the scrambled bytes:
//
//   offset 0   "FZSV"                      magic
//   offset 4   uint16 version (1)          little-endian, like every number here
//   offset 6   uint32 text length n
//   offset 10  n scrambled bytes
//   offset 10+n int32 check value          XOR of the scrambled bytes, each widened as signed 8-bit
//
// Each write replaces the file whole (temporary file, sync, rename) and keeps the
// previous file as "<path>.bak" when that file was whole; a write of the text a whole
// file holds already leaves the file and its backup untouched. A reader that finds the
// file damaged (an empty file is damaged too, and so is an entry of that name that
// cannot be read as a file) falls back to the backup. Neither the
// key nor a file's text ever reaches the log; errors name the file and what is wrong.
//
// The check value is XOR of bytes: two bytes damaged alike slip past it. A JSON save
// written with WriteEncryptedJson therefore ends its text with a line that checks the
// whole text before it, which JSON cannot hold, so damage to the line itself fails too:
//
//   {"gold":{"value":120},...}
//   #check 9f1c0a62d3b4e871            FNV-1a 64 of the text before the line break
//
// Text without the line (files written before it existed) still reads, with a line in
// the log that it had no content check.

// The save-file key: the setting KELVANE_SAVE_KEY, else the built-in default.
std::string GetSaveFileKey();

// The text of the bytes of a scrambled file; false, with what is wrong in
// _problem, when they are not a whole file of this format.
bool DecodeEncryptedBytes(std::string_view _bytes, std::string& _text, std::string& _problem);
// Writes the text scrambled, followed by its check value; false when it could not
// be written (the old file and its backup stay).
bool WriteEncryptedFile(const Engine::String& _path, const std::string& _text);
// The text of the file, or of its backup when the file is missing or damaged
// (wrong magic, version or length, failed check). False when neither is whole.
bool ReadEncryptedFile(const Engine::String& _path, std::string& _text);

// Whether a JSON object is a file of the kind its reader wants; false, with why in _problem, else.
using JsonCheck = std::function<bool(const Json::Value& _value, std::string& _problem)>;

// The JSON text with its check line appended, written as WriteEncryptedFile does; the
// file it replaces becomes the backup only when it reads back whole, with its check
// line matching and passing _check, so a damaged file never takes a good backup's place.
bool WriteEncryptedJson(const Engine::String& _path, const std::string& _json, const JsonCheck& _check);
// As ReadEncryptedFile, also falling back to the backup when the text is not a JSON
// object, its check line does not match or _check (when given) refuses it; each refusal
// is logged with the file's name and why.
bool ReadEncryptedJson(const Engine::String& _path, Json::Value& _value, const JsonCheck& _check = {});

} // namespace Kelvane::Fizzgrove::SaveFile
