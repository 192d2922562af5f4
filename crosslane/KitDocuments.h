#pragma once
#include <json/value.h>

#include <string>

// The kit's small JSON files (remote settings, A/B tests, the test group), kept in
// the number-and-check-number text form or as plain JSON.
namespace Kelvane::Crosslane_Legacy {

enum class eDocumentRead {
    Missing,    // no such file
    Unreadable, // neither form parses, or the document is not an object (logged with the name)
    Read,       // an object, or null for an empty file
};

// Which forms of a file count.
enum class eDocumentForm {
    EncodedOrPlain,
    EncodedOnly,
    PlainOnly, // not logged when it does not parse: the file may well be encoded
};

// Reads a file by engine path (a bare name is searched for): the decoded text
// when its check number holds, else the plain text, as _form allows.
eDocumentRead ReadKitDocument(const std::string& _path, Json::Value& _document,
                              eDocumentForm _form = eDocumentForm::EncodedOrPlain);

// Encodes the text and replaces the file whole through a temporary file and a
// rename; false (logged) when that fails.
bool WriteKitDocument(const std::string& _path, const std::string& _text);

} // namespace Kelvane::Crosslane_Legacy
