/*
 * Reads font descriptions from JSON text or from a baked binary blob into the same FontSet. The
 * JSON path parses the text, checks the whole tree with CheckFile and only then lets the Describe
 * methods copy it into the records. The baked path walks the bytes in order and checks each count
 * before sizing anything from it. Both apply the same metric limits through kCharacterMembers, and
 * both report the first problem found as text in _error.
 */
#include "engine/Graphics/FontSet.h"

#include "engine/Serialisation/Blob.h"
#include "engine/Serialisation/JsonReader.h"
#include "engine/Serialisation/JsonText.h"
#include "engine/Serialisation/JsonValue.h"

#include <cstring>
#include <memory>

namespace Kelvane::Engine {

namespace {

// Member tables shared by the descriptions and the file check.
struct IntMember {
    const char* m_name;
    int32_t Character::* m_field;
    bool m_metric; // pixels, kept within kMaxMetric
};

// This table drives the JSON check, Describe, the comparison and the baked reader, so a new member
// needs only a row here. The order of the rows is also the order of the values in a baked
// character: moving one changes that format. id and page are not pixel measures and have no metric
// limit.
constexpr IntMember kCharacterMembers[] = {
    {"id", &Character::id, false},           {"x", &Character::x, true},
    {"y", &Character::y, true},              {"width", &Character::width, true},
    {"height", &Character::height, true},    {"xOffset", &Character::xOffset, true},
    {"yOffset", &Character::yOffset, true},  {"xAdvance", &Character::xAdvance, true},
    {"page", &Character::page, false},
};

// Far beyond any glyph, and small enough that the widths and heights summed over
// any text stay far inside the int range.
constexpr int64_t kMaxMetric = 8192;

// Bytes of the baked records, to check a count against the bytes left before
// anything is sized from it.
constexpr uint32_t kBakedCharacterBytes = 4 * uint32_t(std::size(kCharacterMembers));
// Two characters as 32-bit numbers, then the amount.
constexpr uint32_t kBakedPairBytes = 3 * 4;
constexpr uint32_t kBakedFontMinBytes = 5 * 4; // name, one page, the three counts

constexpr const char* kKerningTexts[] = {"first", "second"};
constexpr const char* kKerningAmount = "amount";
constexpr const char* kFonts = "fonts";
constexpr const char* kName = "name";
constexpr const char* kPages = "pages";
constexpr const char* kCharacters = "characters";
constexpr const char* kKerningPairs = "kerningPairs";

// The collection pattern over an array of records: an empty array is sized
// from the file, a full one hands each element over.
template <typename T>
void DescribeRecords(Zov::Encoder& _encoder, const char* _key, ObjectArray<T>& _records)
{
    _encoder.SetKey(_key);
    // BeginArray can change the count. If it comes back negative there is no array to go through,
    // and EndArray is not called.
    int32_t count = int32_t(_records.GetCount());
    _encoder.BeginArray(count);
    if (count < 0)
        return;
    // The array's own state picks the direction, so a set to be read into has to start empty. With
    // two records left over from before, the loop would go over those two and ignore the count
    // from the file.
    if (_records.GetCount() > 0) {
        for (T& record : _records)
            _encoder.Describe(record);
    } else {
        for (int32_t i = 0; i < count; ++i) {
            T record;
            _encoder.Describe(record);
            _records.Add(record);
        }
    }
    _encoder.EndArray();
}

// Records describe themselves as one object each.
template <typename Body>
void DescribeObject(Zov::Encoder& _encoder, Body _body)
{
    // EndObject pairs only with a BeginObject that succeeded. When it fails, the body is skipped
    // and the record keeps its values.
    if (!_encoder.BeginObject())
        return;
    _body();
    _encoder.EndObject();
}

// Gives null alike for a missing member, one that is not a plain element and one of another type,
// which is why Fail says "missing or not". The const_cast only suits FindMember's parameter; the
// result is const again at once.
const JsonElement* Element(const JsonValue* _object, const char* _key, JsonElement::eType _type)
{
    const JsonValue* member = JsonValue::FindMember(const_cast<JsonValue*>(_object), _key);
    if (!member || member->GetKind() != JsonValue::kElement)
        return nullptr;
    const JsonElement* element = static_cast<const JsonElement*>(member);
    return element->GetType() == _type ? element : nullptr;
}

// The kind is tested before the downcast, so the cast never sees a member that is not an array.
const JsonChunk* ArrayMember(const JsonValue* _object, const char* _key)
{
    const JsonValue* member = JsonValue::FindMember(const_cast<JsonValue*>(_object), _key);
    return member && member->IsArray() ? static_cast<const JsonChunk*>(member) : nullptr;
}

// Builds the path shown in error messages: "fonts[0]" with "characters" and 3 gives
// "fonts[0].characters[3]". An empty path, as at the root, adds no leading dot.
String Where(const String& _path, const char* _key, uint32_t _index)
{
    String where = _path;
    if (!where.IsEmpty())
        where += ".";
    return where + _key + "[" + String::FromInt(int32_t(_index)) + "]";
}

// Gives messages such as fonts[0]: "name" is missing or not an integer. The constant false lets a
// check return the call directly.
bool Fail(String& _error, const String& _where, const char* _key, const char* _expected)
{
    _error = (_where.IsEmpty() ? String() : _where + ": ") + "\"" + _key + "\" is missing or not " + _expected;
    return false;
}

// Each element of the array member must be an object that _check accepts.
template <typename Check>
bool CheckObjects(const JsonValue* _owner, const String& _where, const char* _key, String& _error, Check _check)
{
    const JsonChunk* array = ArrayMember(_owner, _key);
    if (!array)
        return Fail(_error, _where, _key, "an array");
    for (uint32_t i = 0; i < array->GetChildCount(); ++i) {
        const String where = Where(_where, _key, i);
        const JsonValue* item = array->GetChild(i);
        if (!item->IsObject()) {
            _error = where + ": not an object";
            return false;
        }
        // _check has already written _error with the full path, so it is passed on untouched and
        // the remaining items are not looked at.
        if (!_check(item, where))
            return false;
    }
    return true;
}

bool FailOutside(String& _error, const String& _where, const char* _key)
{
    _error = _where + ": \"" + _key + "\" is outside -" + String::FromInt(int32_t(kMaxMetric)) + " to "
        + String::FromInt(int32_t(kMaxMetric));
    return false;
}

bool CheckCharacter(const JsonValue* _character, const String& _where, String& _error)
{
    for (const IntMember& member : kCharacterMembers) {
        const JsonElement* value = Element(_character, member.m_name, JsonElement::kInteger);
        if (!value)
            return Fail(_error, _where, member.m_name, "an integer");
        // Both limits are allowed: -8192 and 8192 pass, 8193 does not. kMaxMetric is 64 bits wide,
        // so the comparison is not made on a value cut down to an int32_t.
        if (member.m_metric && (value->GetInteger() < -kMaxMetric || value->GetInteger() > kMaxMetric))
            return FailOutside(_error, _where, member.m_name);
    }
    return true;
}

bool CheckKerningPair(const JsonValue* _pair, const String& _where, String& _error)
{
    // Only the type is checked here, not the length of the text. Pairs whose texts are not single
    // 16-bit characters pass, and it is left to the user of the set to drop them.
    for (const char* key : kKerningTexts) {
        if (!Element(_pair, key, JsonElement::kString))
            return Fail(_error, _where, key, "a string");
    }
    if (!Element(_pair, kKerningAmount, JsonElement::kInteger))
        return Fail(_error, _where, kKerningAmount, "an integer");
    return true;
}

bool CheckFont(const JsonValue* _font, const String& _where, String& _error)
{
    if (!Element(_font, kName, JsonElement::kInteger))
        return Fail(_error, _where, kName, "an integer");
    const JsonChunk* pages = ArrayMember(_font, kPages);
    // An empty list is refused because the first page becomes the font's page when the Font is
    // made.
    if (!pages || pages->GetChildCount() == 0)
        return Fail(_error, _where, kPages, "a list of page ids");
    for (uint32_t i = 0; i < pages->GetChildCount(); ++i) {
        const JsonValue* page = pages->GetChild(i);
        if (page->GetKind() != JsonValue::kElement || !static_cast<const JsonElement*>(page)->IsInteger()) {
            _error = Where(_where, kPages, i) + ": not an integer";
            return false;
        }
    }
    // The && stops at the first failing list, so an error from the characters is not overwritten
    // by one from the kerning pairs.
    return CheckObjects(_font, _where, kCharacters, _error,
                        [&](const JsonValue* _item, const String& _at) { return CheckCharacter(_item, _at, _error); })
        && CheckObjects(_font, _where, kKerningPairs, _error,
                        [&](const JsonValue* _item, const String& _at) { return CheckKerningPair(_item, _at, _error); });
}

// A count of records of _recordBytes each that the bytes left can hold.
bool ReadBakedCount(Blob& _blob, uint32_t _recordBytes, uint32_t& _count)
{
    // Dividing the bytes left avoids a product that could wrap: 0x40000000 records of 4 bytes
    // would multiply to 0 and pass. With 100 bytes left and 36 per character, at most 2 are
    // accepted. A count of 0 passes, so a caller that needs a record tests for that itself.
    return _blob.ReadU32(_count) && _count <= _blob.GetRemaining() / _recordBytes;
}

bool FailBaked(String& _error, const String& _where, const char* _what)
{
    _error = _where + ": " + _what;
    return false;
}

// The member of a baked character outside the metric range, or null when all are in it.
const char* ReadBakedCharacter(Blob& _blob, Character& _character)
{
    for (const IntMember& member : kCharacterMembers) {
        int32_t& value = _character.*member.m_field;
        // The result is not tested because ReadBakedFont has already checked that the bytes left
        // hold every character counted.
        _blob.ReadS32(value);
        if (member.m_metric && (value < -kMaxMetric || value > kMaxMetric))
            return member.m_name;
    }
    return nullptr;
}

// Reads the fields in file order: name, pages, characters, kerning pairs, each list led by its
// count. The order is fixed, since nothing in the bytes marks where a field begins.
bool ReadBakedFont(Blob& _blob, const String& _where, FontDesc& _font, String& _error)
{
    uint32_t count = 0;
    _blob.ReadS32(_font.name);
    if (!ReadBakedCount(_blob, 4, count) || count == 0)
        return FailBaked(_error, _where, "the page count is 0 or more than the file holds");
    for (uint32_t i = 0; i < count; ++i) {
        int32_t page = 0;
        _blob.ReadS32(page);
        _font.pages.Add(page);
    }
    if (!ReadBakedCount(_blob, kBakedCharacterBytes, count))
        return FailBaked(_error, _where, "the character count is more than the file holds");
    // The count was just checked against the bytes left, so a corrupt one cannot ask for more
    // storage than the size of the file justifies.
    _font.characters.SetCapacity(count);
    for (uint32_t i = 0; i < count; ++i) {
        Character character;
        // The returned member name doubles as the failure flag and ends up in the message, as in:
        // font 0 character 5: "width" is outside -8192 to 8192.
        if (const char* outside = ReadBakedCharacter(_blob, character))
            return FailOutside(_error, _where + " character " + String::FromInt(int32_t(i)), outside);
        _font.characters.Add(character);
    }
    if (!ReadBakedCount(_blob, kBakedPairBytes, count))
        return FailBaked(_error, _where, "the kerning count is more than the file holds");
    _font.kerningPairs.SetCapacity(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t first = 0;
        uint32_t second = 0;
        KerningPair pair;
        _blob.ReadU32(first);
        _blob.ReadU32(second);
        _blob.ReadS32(pair.amount);
        // The baked form stores each character as a number. Turning it back into text gives the
        // same KerningPair as the JSON form, so users of the set need not know which one was read.
        pair.first.AppendChar(first);
        pair.second.AppendChar(second);
        _font.kerningPairs.Add(pair);
    }
    return true;
}

} // namespace

void Character::Describe(Zov::Encoder& _encoder)
{
    DescribeObject(_encoder, [&] {
        for (const IntMember& member : kCharacterMembers) {
            // The key is set before each value, since it names the member that the next Read is
            // for.
            _encoder.SetKey(member.m_name);
            _encoder.Read(this->*member.m_field);
        }
    });
}

bool Character::operator==(const Character& _other) const
{
    for (const IntMember& member : kCharacterMembers) {
        if (this->*member.m_field != _other.*member.m_field)
            return false;
    }
    return true;
}

bool KerningPair::operator==(const KerningPair& _other) const
{
    return first == _other.first && second == _other.second && amount == _other.amount;
}

bool FontDesc::operator==(const FontDesc& _other) const
{
    return name == _other.name && pages == _other.pages && characters == _other.characters
        && kerningPairs == _other.kerningPairs;
}

void KerningPair::Describe(Zov::Encoder& _encoder)
{
    DescribeObject(_encoder, [&] {
        _encoder.SetKey(kKerningTexts[0]);
        _encoder.Read(first);
        _encoder.SetKey(kKerningTexts[1]);
        _encoder.Read(second);
        _encoder.SetKey(kKerningAmount);
        _encoder.Read(amount);
    });
}

void FontDesc::Describe(Zov::Encoder& _encoder)
{
    DescribeObject(_encoder, [&] {
        _encoder.SetKey(kName);
        _encoder.Read(name);
        _encoder.SetKey(kPages);
        // Follows the pattern of DescribeRecords, written out because pages are plain integers
        // with no Describe of their own. A negative count skips only this array; the characters
        // and kerning pairs are still described.
        int32_t count = int32_t(pages.GetCount());
        _encoder.BeginArray(count);
        if (count >= 0) {
            if (pages.GetCount() > 0) {
                for (int32_t& page : pages)
                    _encoder.Read(page);
            } else {
                for (int32_t i = 0; i < count; ++i) {
                    int32_t page = 0;
                    _encoder.Read(page);
                    pages.Add(page);
                }
            }
            _encoder.EndArray();
        }
        DescribeRecords(_encoder, kCharacters, characters);
        DescribeRecords(_encoder, kKerningPairs, kerningPairs);
    });
}

void FontSet::Describe(Zov::Encoder& _encoder)
{
    DescribeObject(_encoder, [&] { DescribeRecords(_encoder, kFonts, fonts); });
}

bool FontSet::CheckFile(const JsonValue* _root, String& _error)
{
    if (!_root || !_root->IsObject()) {
        _error = "the file is not a JSON object";
        return false;
    }
    // The root has no path of its own, so the empty String makes error locations start at
    // "fonts[0]".
    return CheckObjects(_root, String(), kFonts, _error,
                        [&](const JsonValue* _font, const String& _at) { return CheckFont(_font, _at, _error); });
}

bool FontSet::ReadJson(const String& _text, FontSet& _set, String& _error)
{
    // Describe fills only arrays that are empty, so fonts from an earlier read have to go first.
    _set.fonts.Clear();
    std::unique_ptr<JsonValue> root(ParseJsonText(_text.CStr(), _text.NumBytes(), _error));
    if (!root) {
        // The parser's own message is kept behind the prefix.
        _error = "not valid JSON: " + _error;
        return false;
    }
    // Checking the tree first gives errors that name the exact place in the file, and means
    // Describe runs only on a tree whose members have the expected types.
    if (!CheckFile(root.get(), _error))
        return false;
    // The reader works on the tree that root owns, so root has to outlive it.
    Zov::JsonReader reader(root.get());
    reader.Describe(_set);
    if (reader.GetErrorCount() > 0) {
        _error = reader.GetLastError().m_Message;
        return false;
    }
    return true;
}

// Expects the tag, the total size in the next four bytes, and then the font count and the fonts.
// Fonts are added as they are read, so after a failure _set may hold the ones before the fault;
// use it only when the result is true.
bool FontSet::ReadBaked(const uint8_t* _bytes, uint32_t _size, FontSet& _set, String& _error)
{
    _set.fonts.Clear();
    // The length is tested first, so a file shorter than a blob's head is refused before its tag
    // is compared.
    if (_size < Blob::kHeadSize || std::memcmp(_bytes, kBakedTag, 4) != 0) {
        _error = String("not a baked fonts file (no \"") + kBakedTag + "\" tag)";
        return false;
    }
    uint32_t blobSize = 0;
    Blob::OverData(_bytes + 4, 4).ReadU32(blobSize);
    // The stored size covers the whole file, tag included. A truncated or extended file is caught
    // here, before any record is read.
    if (blobSize != _size) {
        _error = "the blob says " + String::FromInt(int32_t(blobSize)) + " bytes, the file has "
            + String::FromInt(int32_t(_size));
        return false;
    }
    Blob blob(_bytes, _size);
    uint32_t count = 0;
    if (!ReadBakedCount(blob, kBakedFontMinBytes, count)) {
        _error = "the font count is more than the file holds";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        FontDesc font;
        if (!ReadBakedFont(blob, "font " + String::FromInt(int32_t(i)), font, _error))
            return false;
        _set.fonts.Add(font);
    }
    // Every count was checked against the bytes left, so a file can only be too long here.
    if (blob.GetRemaining() != 0) {
        _error = String::FromInt(int32_t(blob.GetRemaining())) + " bytes after the last font";
        return false;
    }
    return true;
}

} // namespace Kelvane::Engine
