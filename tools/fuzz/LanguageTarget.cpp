/*
 * Writes the bytes as an English and a French text file, then for each language loads it, looks
 * texts up by line and by content, and formats one with parameters. The localization instance is
 * destroyed at the end, so the next input does not start with this one's texts.
 */
#include "engine/Localization/Localization.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <cstring>
#include <string>

namespace Kelvane::Tools {

int FuzzLanguage(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Engine;
    constexpr int32_t kFrench = 3;
    // The bytes as both files: every entry translates itself, the first line
    // as English and a shorter French file taken from the second line on.
    PutScratchFile("text/en.txt", _data, _size);
    // For "ab\ncd" the French file is "cd"; without a newline nothing is skipped and both files
    // are the same.
    const uint8_t* newline = static_cast<const uint8_t*>(std::memchr(_data, '\n', _size));
    const size_t skipped = newline != nullptr ? size_t(newline - _data) + 1 : 0;
    PutScratchFile("text/fr.txt", _data + skipped, _size - skipped);
    for (int32_t language : {0, kFrench}) {
        Localization::LoadLanguage(language);
        // Starts one before the first line, and runs past the end of a file with few lines.
        for (int32_t line = -1; line < 4; ++line) {
            const String text = Localization::GetTextByLine(line);
            Localization::GetText(text);
            Localization::GetText(text, String("x"));
        }
        ObjectArray<String> parameters;
        parameters.Add(String("a"));
        parameters.Add(String("b"));
        Array<int32_t> order;
        // Lists the two parameters in reverse order.
        order.Add(1);
        order.Add(0);
        Localization::FormatText(Localization::GetTextByLine(1), parameters, order);
        Localization::GetDaysHoursText(String("1"), String("2"));
    }
    Localization::DestroyInstance();
    return 0;
}

std::vector<std::vector<uint8_t>> LanguageSeeds()
{
    // The doubled backslash puts a backslash and an n into the file, not a line break, so that
    // entry stays on one line.
    const std::string text = "Play Now\nYou have %s lives\n%s and %s\\n next\n\\\\ back\n\n%1 %2 %3 %4 %5\nFriend\n";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools
