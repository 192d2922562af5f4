#pragma once
#include "engine/Collections/Array.h"
#include "engine/Collections/Map.h"
#include "engine/Collections/ObjectArray.h"
#include "engine/Core/String.h"
#include "engine/Signals/Signal.h"

#include <cstdint>

namespace Kelvane::Engine {

// The game's texts in the chosen language. Texts are looked up by their English
// wording (as a key: white space removed, A-Z lowered) or by line number; line i
// of "text/<code>.txt" translates line i of "text/en.txt". One process-wide table.
class Localization {
public:
    static constexpr int32_t kLanguageCount = 12;

    static Localization* GetInstance();
    static void DestroyInstance();

    // The device's language index, 0 to 11.
    static int32_t ChooseLanguage();
    // The same choice for a given language tag such as "zh-Hans_HK".
    static int32_t ChooseLanguageFor(const String& _languageTag);

    // Loads the texts of language 0 to 11, points the textures kept as separate
    // files at the localised folder and tells the listeners.
    static void LoadLanguage(int32_t _index);

    // The text of the key; the key itself, unchanged, when it is not known.
    static String Lookup(const String& _key);
    static String GetText(const String& _key) { return Lookup(_key); }
    // The text filled with one argument (itself looked up when the text was found).
    static String GetText(const String& _key, const String& _parameter);
    // Up to four arguments; argument i is the looked-up parameter _order[i] when
    // the text was found, else parameter i. "Invalid Params" on a bad count.
    static String FormatText(const String& _key, const ObjectArray<String>& _parameters, const Array<int32_t>& _order);
    // Line 1 is the first text of the file (empty lines do not count); empty outside.
    static String GetTextByLine(int32_t _line);
    static String GetDaysHoursText(const String& _days, const String& _hours);
    static String GetHoursMinsText(const String& _hours, const String& _minutes);
    static String GetYouText() { return GetText("You"); }
    static String GetFriendText() { return GetText("Friend"); }
    static bool IsRightToLeft() { return false; }

    static const String& GetLanguageCode(int32_t _index);
    static String GetLocaleFolder() { return "locale/EN/"; }
    static String GetLocalisedPath(const String& _name) { return GetLocaleFolder() + _name; }
    static String GetTrainingAdsPath(const String& _name) { return GetLocaleFolder() + "trainingads/" + _name; }

    // Font pack, font and fonts file of a language; values outside 0 to 11 give English's.
    static int32_t GetFontPackId();
    static int32_t GetFontPackId(int32_t _index);
    static uint32_t GetFontAssetId(int32_t _sizeIndex);
    static String GetFontsFileName(int32_t _index);
    // "fonts.json" first when _withCommon, then the language's fonts file.
    static void LoadLanguageFonts(int32_t _index, bool _withCommon);
    static void UnloadLanguageFonts(int32_t _index, bool _withCommon);

    int32_t GetLanguage() const { return m_language; }
    const String& GetCurrentLanguageCode() const { return m_languageCode; }

    // Fired with the new language index after every load.
    Crosslane_Legacy::Signal<int32_t> OnLanguageChanged;

private:
    Localization() = default;

    static String MakeKey(const String& _text);
    // The text of a file entry: "\n" a line break, any other backslash pair dropped.
    static String Unescape(const String& _entry);
    static bool ReadEntries(const String& _path, ObjectArray<String>& _entries);
    const String* Find(const String& _key) const;

    int32_t m_language = -1;
    String m_languageCode;
    Map<String, String> m_textsByKey;
    ObjectArray<String> m_textsByLine;
};

} // namespace Kelvane::Engine
