#include "source/gui/NumberedTexts.h"

#include "engine/IO/tests/TempFolders.h"
#include "engine/Localization/Localization.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// Every numbered text is a line of the game's English table: a translation built
// line for line over it (line i reads "T<i>") reaches each of them.
TEST(NumberedTexts, EveryNumberIsALineOfTheEnglishTable)
{
    TempFolders folders;
    const std::string english = TempFolders::Get(std::string(KELVANE_ASSETS) + "text/en.txt");
    std::istringstream lines(english);
    std::string line;
    std::string translated;
    int32_t count = 0;
    while (std::getline(lines, line)) {
        if (!line.empty())
            translated += "T" + std::to_string(++count) + "\n";
    }
    TempFolders::Put(folders.Bundle() / "text/en.txt", english);
    TempFolders::Put(folders.Bundle() / "text/fr.txt", translated);
    Engine::Localization::LoadLanguage(3);

    for (int32_t number : {6, 388, 389, 1811, 1812, 1813, 1814, 1815, 1816, 1817, 1818, 1844, 1845, 1850, 1851}) {
        const Engine::String text = GetNumberedText(number);
        EXPECT_EQ(text.CStr()[0], 'T') << number << " reads \"" << text.CStr() << "\", not a translated line";
    }
    EXPECT_TRUE(GetNumberedText(7).IsEmpty()) << "an unknown number";
    Engine::Localization::LoadLanguage(0);
}

} // namespace
} // namespace Kelvane::Fizzgrove
