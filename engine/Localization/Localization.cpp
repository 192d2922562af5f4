/*
 * Keeps one process-wide table of texts and answers lookups from it. LoadLanguage reads the
 * English and the translated file side by side, files each text under its English wording and its
 * line number, and then tells the listeners. Lookups reduce the asked key in the same way as the
 * stored ones and fall back to the key itself, so they also work before a language is loaded.
 * Texts with arguments are looked up first and then filled by FillArguments. Fonts depend only on
 * the language index, through the table of languages.
 */
#include "engine/Localization/Localization.h"

#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/FontIds.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/Graphics/Texture.h"
#include "engine/IO/File.h"
#include "engine/Localization/TextFormat.h"

namespace Kelvane::Engine {

namespace {

// Made on first use. After DestroyInstance the next use starts an empty table with no language and
// no listeners.
Localization* s_instance = nullptr;

struct LanguageEntry {
    const char* m_code;
    const char* m_textFile;
    const char* m_fontsFile;
    int32_t m_fontPackId;
    uint32_t (*m_fontId)(int32_t _sizeIndex);
};

// The position of a row is the language index. kCodes repeats the order, and ChooseLanguageFor
// relies on 9 and 10 being "CS" and "CT", so a row cannot move alone. Languages without fonts of
// their own name the English file, pack and font function.
const LanguageEntry kLanguages[Localization::kLanguageCount] = {
    {"EN", "text/en.txt", "fonts_EN.json", 17, GetENFontAssetId},
    {"KR", "text/kr.txt", "fonts_KR.json", 18, GetKRFontAssetId},
    {"RU", "text/ru.txt", "fonts_RU.json", 19, GetRUFontAssetId},
    {"FR", "text/fr.txt", "fonts_EN.json", 17, GetENFontAssetId},
    {"BP", "text/bp.txt", "fonts_EN.json", 17, GetENFontAssetId},
    {"DE", "text/de.txt", "fonts_EN.json", 17, GetENFontAssetId},
    {"IT", "text/it.txt", "fonts_EN.json", 17, GetENFontAssetId},
    {"SP", "text/sp.txt", "fonts_EN.json", 17, GetENFontAssetId},
    {"TU", "text/tu.txt", "fonts_EN.json", 17, GetENFontAssetId},
    {"CS", "text/cs.txt", "fonts_CS.json", 20, GetCSFontAssetId},
    {"CT", "text/ct.txt", "fonts_CT.json", 21, GetCTFontAssetId},
    {"JP", "text/jp.txt", "fonts_JP.json", 22, GetJPFontAssetId},
};

// The codes live as long as the process, built at start-up in table order.
const String kCodes[Localization::kLanguageCount] = {"EN", "KR", "RU", "FR", "BP", "DE",
                                                      "IT", "SP", "TU", "CS", "CT", "JP"};

// Font data of any index: English's outside the table.
const LanguageEntry& FontEntry(int32_t _index)
{
    // The cast turns a negative index into a huge one, so a single comparison covers both ends: -1
    // becomes 4294967295 and gives row 0. That is the case before the first load, when m_language
    // is still -1.
    return kLanguages[uint32_t(_index) < uint32_t(Localization::kLanguageCount) ? _index : 0];
}

const char* const kCommonFontsFile = "fonts.json";
const char* const kEnglishTextFile = "text/en.txt";

} // namespace

Localization* Localization::GetInstance()
{
    if (!s_instance)
        s_instance = new Localization();
    return s_instance;
}

void Localization::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

int32_t Localization::ChooseLanguage() { return ChooseLanguageFor(Platform::GetPreferredLanguageCode()); }

int32_t Localization::ChooseLanguageFor(const String& _languageTag)
{
    int32_t index = Platform::LanguageIndexOf(_languageTag);
    if (index >= kLanguageCount)
        index = 0;
    if (index == 9) {
        // Simplified Chinese as written in Hong Kong reads the traditional texts.
        const String tag = _languageTag.ToLower();
        // "zh-Hans_HK" is lowered to "zh-hans_hk"; the separator is at 7 and the rest is "hk", so
        // 9 becomes 10. "zh-Hans_TW" stays at 9.
        const int32_t separator = tag.IndexOf('_');
        if (separator != -1 && tag.Substring(separator + 1) == "hk")
            index = 10;
    }
    return index;
}

// Stored and asked keys both pass through here, so "Play  Now" and "PLAYNOW" meet at "playnow".
// Texts that differ only in case or white space share one key.
String Localization::MakeKey(const String& _text)
{
    String key = _text;
    key.RemoveWhitespace();
    return key.ToLower();
}

String Localization::Unescape(const String& _entry)
{
    if (!_entry.ContainsChar('\\'))
        return _entry;
    String text;
    for (const char* cursor = _entry.CStr(); *cursor;) {
        // DecodeChar moves the cursor past the character it returns; the loop has no step of its
        // own.
        const uint32_t c = String::DecodeChar(cursor);
        if (c != '\\') {
            text.AppendChar(c);
            continue;
        }
        // A backslash at the very end has no partner. Leaving here keeps the next decode from
        // starting on the terminator.
        if (!*cursor)
            break;
        if (String::DecodeChar(cursor) == 'n')
            text.AppendChar('\n');
    }
    return text;
}

// The flag given to SplitLines leaves out empty lines, on which the line numbers rest. A missing
// file leaves the list as it was, and LoadLanguage carries on with an empty one: without the
// translated file all texts are English, without the English one the table is empty.
bool Localization::ReadEntries(const String& _path, ObjectArray<String>& _entries)
{
    File file(_path);
    if (!file.Exists()) {
        LogError((String("Localisation: text file ") + _path + " is missing").CStr());
        return false;
    }
    file.ReadText().SplitLines(_entries, true);
    return true;
}

void Localization::LoadLanguage(int32_t _index)
{
    // The index goes into both tables below without the fallback that the font functions have.
    KELVANE_ASSERT(uint32_t(_index) < uint32_t(kLanguageCount), "Engine/Localization/Localization");
    Localization* table = GetInstance();
    table->m_textsByKey.Clear();
    table->m_language = _index;
    table->m_languageCode = kCodes[_index];
    Texture::SetPathPrefix(GetLocaleFolder() + "tex/wp/");

    ObjectArray<String> english;
    ObjectArray<String> translated;
    ReadEntries(kEnglishTextFile, english);
    if (_index != 0)
        ReadEntries(kLanguages[_index].m_textFile, translated);
    else
        translated = english;
    if (translated.GetCount() != english.GetCount()) {
        LogError((String("Localisation: ") + kLanguages[_index].m_textFile + " has " + String::FromInt(int32_t(translated.GetCount()))
                  + " texts where " + kEnglishTextFile + " has " + String::FromInt(int32_t(english.GetCount()))
                  + "; the missing ones stay English")
                     .CStr());
    }

    table->m_textsByKey.Clear();
    table->m_textsByLine.Clear();
    // English decides how many texts there are; surplus translated lines are ignored. With 8
    // English lines and 1 translated, the first text is translated and the other seven stay
    // English.
    for (uint32_t i = 0; i < english.GetCount(); ++i) {
        const String& entry = i < translated.GetCount() ? translated[i] : english[i];
        const String text = Unescape(entry);
        table->m_textsByLine.Add(text);
        // The key comes from the English entry even when the text is translated. Insert keeps the
        // first text of a repeated key, so a later one can be reached only by its line number.
        table->m_textsByKey.Insert(MakeKey(Unescape(english[i])), text);
    }
    // Comes last, so that listeners already find the new texts, language and texture folder.
    table->OnLanguageChanged.Emit(_index);
}

// The pointer leads into the table and is good only until the next load or DestroyInstance; the
// public functions return copies.
const String* Localization::Find(const String& _key) const
{
    const String key = MakeKey(_key);
    const auto* node = m_textsByKey.FindNode(key);
    return node && node->m_Key == key ? &node->m_Value : nullptr;
}

String Localization::Lookup(const String& _key)
{
    const String* text = GetInstance()->Find(_key);
    return text ? *text : _key;
}

// An unknown key serves as the format itself and takes the parameter as given: with French loaded,
// "Hello %s" and "You" give "Hello You", while the known "Greet %s" gives "Salut Vous".
String Localization::GetText(const String& _key, const String& _parameter)
{
    const String* format = GetInstance()->Find(_key);
    if (!format)
        return FillArguments(_key, &_parameter, 1);
    const String argument = Lookup(_parameter);
    return FillArguments(*format, &argument, 1);
}

String Localization::FormatText(const String& _key, const ObjectArray<String>& _parameters, const Array<int32_t>& _order)
{
    const uint32_t count = _parameters.GetCount();
    // Four is the size of the array below, and equal counts keep _order[i] within its list.
    if (count > 4 || _order.GetCount() != count)
        return "Invalid Params";
    const String* format = GetInstance()->Find(_key);
    // Without a translation the order is ignored too, as it describes the translated text and not
    // the key.
    if (!format)
        return FillArguments(_key, _parameters.begin(), count);
    String arguments[4];
    for (uint32_t i = 0; i < count; ++i) {
        // An order entry outside the list gives an empty argument.
        const uint32_t source = uint32_t(_order[i]);
        arguments[i] = source < count ? Lookup(_parameters[source]) : String();
    }
    return FillArguments(*format, arguments, count);
}

String Localization::GetTextByLine(int32_t _line)
{
    const ObjectArray<String>& lines = GetInstance()->m_textsByLine;
    return _line >= 1 && uint32_t(_line) <= lines.GetCount() ? lines[uint32_t(_line - 1)] : String();
}

namespace {

// The order 1, 0 gives the second value to the first conversion of a text that is found: "02" and
// "05" through "%s h %s j" make "05 h 02 j". When the text is not in the table the values keep
// their order, "02 Days, 05 Hours".
String FormatPair(const char* _format, const String& _first, const String& _second)
{
    ObjectArray<String> parameters;
    parameters.Add(_first);
    parameters.Add(_second);
    Array<int32_t> order;
    order.Add(1);
    order.Add(0);
    return Localization::FormatText(_format, parameters, order);
}

} // namespace

String Localization::GetDaysHoursText(const String& _days, const String& _hours)
{
    // The wording is the lookup key as well as the fallback, so it has to match the line in the
    // English file apart from case and white space.
    return FormatPair("%s Days, %s Hours", _days, _hours);
}

String Localization::GetHoursMinsText(const String& _hours, const String& _minutes)
{
    return FormatPair("%s Hours, %s Mins", _hours, _minutes);
}

// The reference stays valid for the whole run, since the codes do not belong to the instance.
const String& Localization::GetLanguageCode(int32_t _index)
{
    KELVANE_ASSERT(uint32_t(_index) < uint32_t(kLanguageCount), "Engine/Localization/Localization");
    return kCodes[_index];
}

int32_t Localization::GetFontPackId() { return GetFontPackId(GetInstance()->m_language); }

int32_t Localization::GetFontPackId(int32_t _index) { return FontEntry(_index).m_fontPackId; }

uint32_t Localization::GetFontAssetId(int32_t _sizeIndex)
{
    return FontEntry(GetInstance()->m_language).m_fontId(_sizeIndex);
}

String Localization::GetFontsFileName(int32_t _index) { return FontEntry(_index).m_fontsFile; }

void Localization::LoadLanguageFonts(int32_t _index, bool _withCommon)
{
    if (_withCommon)
        LoadFonts(GetFontMap(), kCommonFontsFile);
    LoadFonts(GetFontMap(), GetFontsFileName(_index));
}

// Takes the index whose fonts were loaded, which after a change of language is no longer the
// current one. Several languages name the same English file.
void Localization::UnloadLanguageFonts(int32_t _index, bool _withCommon)
{
    if (_withCommon)
        UnloadFonts(GetFontMap(), kCommonFontsFile);
    UnloadFonts(GetFontMap(), GetFontsFileName(_index));
}

} // namespace Kelvane::Engine
