/*
 * Turns a text number into localised wording: a linear search of a small constant table finds the
 * English text, which then serves as the localisation key.
 */
#include "source/gui/NumberedTexts.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"

namespace Kelvane::Fizzgrove {

namespace {

struct NumberedText {
    int32_t number;
    const char* english;
};

// Changing a wording here changes its lookup key, so the text table must change with it. Any %s is
// returned unfilled for the caller to replace.
constexpr NumberedText kNumberedTexts[] = {
    {6, "OKAY"},
    {388, "Find the sweets hidden in every"},
    {389, "level to fill your treat bag!"},
    {1811, "Happy Hour"},
    {1812, "Play now while every level"},
    {1813, "gives you bonus rewards!"},
    {1814, "Happy hour is nearly over:"},
    {1815, "one more video, one more reward!"},
    {1816, "Happy hour is over."},
    {1817, "Watch out for the next one:"},
    {1818, "it comes back soon!"},
    {1844, "WATCH NOW"},
    {1845, "LAST CHANCE!"},
    {1850, "%s minutes left"},
    {1851, "%s seconds left"},
};

} // namespace

Engine::String GetNumberedText(int32_t _number)
{
    // The first match wins, so numbers must stay unique.
    for (const NumberedText& text : kNumberedTexts) {
        if (text.number == _number)
            return Engine::Localization::GetText(text.english);
    }
    Engine::LogError((Engine::String("Numbered text ") + Engine::String::FromInt(_number) + " is not known").CStr());
    return Engine::String();
}

} // namespace Kelvane::Fizzgrove
