#pragma once
#include "tarnel/modules/util/JSON.h"
#include "zcs/storage/Storage.h"

#include <string>

namespace zcs::storage {

// The storage's wire forms. Readers of server text throw zcs::Exception with
// kInvalidDataCode for anything of another shape.

constexpr int32_t kInvalidDataCode = -2;

// Letters and digits stay; every other byte becomes "_" and the byte, read as a
// signed number widened to 32 bits, in upper-case hexadecimal without leading
// zeros: "." gives "_2E", the byte C3 gives "_FFFFFFC3".
std::string escapeKey(const std::string& _key);
// The key sent and cached for the caller's key.
std::string storedKey(const std::string& _key, Storage::KeyFormat _format);

// "SDKv1" for that mode, else "SDKv2".
const char* encodingName(Storage::UploadMode _mode);
// The value as it travels: unchanged for SDKv1, else base64url of the LZMA payload.
std::string encodeValue(const std::string& _value, Storage::UploadMode _mode);
// The reverse by the answer's encoding text: "SDKv1" unchanged, anything else
// (the empty text too) as SDKv2. A payload whose stream gives less than its
// declared length does not decode.
std::string decodeValue(const std::string& _value, const std::string& _encoding);

// The "hash" of a store answer, [{"hash": text}].
std::string readStoreAnswer(const std::string& _body);
// The one element of a read answer, [{"hash": text, "value": text, ...}].
util::JSON readStateAnswer(const std::string& _body);
// The element's "encoding"; empty when it has none.
std::string encodingOf(const util::JSON& _element);

// The error a status or a thrown code stands for.
Storage::ErrorCode errorOfCode(int32_t _code);

} // namespace zcs::storage
