// fontbaker: renders the game's bitmap fonts from an outline font.
//   fontbaker <font.ttf> <manifest> <out folder>
// Manifest lines ('#' starts a comment):
//   file <fonts file>                                    a fonts file, even without fonts
//   font <fonts file> <pack> <font id> <pixels> <characters>
// Writes every fonts file to the out folder, each also baked ("fonts_EN.fontset" beside
// "fonts_EN.json") and, per pack, the pages of its
// fonts to "locale/EN/<pack>_x2.pack". Characters: latin or cyrillic.
#include "tools/content/PackWriter.h"
#include "tools/content/TextureBlobs.h"
#include "tools/fonts/FontBaker.h"
#include "tools/fonts/FontsFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Kelvane::Tools;

namespace {

// Both ends are included, so 0x20 to 0x7E adds 95 characters. _last must stay below 0xFFFFFFFF, or
// c <= _last would hold for every c and the loop would not end.
void AddRange(std::vector<uint32_t>& _characters, uint32_t _first, uint32_t _last)
{
    for (uint32_t c = _first; c <= _last; ++c)
        _characters.push_back(c);
}

// The name is checked before anything is appended, so an unknown one leaves _characters as it was.
// Cyrillic is the latin set plus one more range, not a replacement for it.
bool CharacterSet(const std::string& _name, std::vector<uint32_t>& _characters)
{
    if (_name != "latin" && _name != "cyrillic")
        return false;
    AddRange(_characters, 0x20, 0x7E);
    // Starting at 0xA0 skips the control codes 0x7F to 0x9F, which have no glyphs.
    AddRange(_characters, 0xA0, 0x17F);
    // Curly quotes, bullet, ellipsis and the euro sign lie outside the ranges above.
    for (uint32_t c : {0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu})
        _characters.push_back(c);
    if (_name == "cyrillic")
        AddRange(_characters, 0x400, 0x45F);
    return true;
}

struct FontLine {
    std::string fontsFile;
    std::string pack;
    uint32_t id;
    uint32_t pixels;
    std::string characters;
};

// Appends to both lists as it goes, so after a failure they still hold the lines before the bad
// one. A file is listed once per line that names it; main folds the repeats in a map.
bool ReadManifest(const std::string& _path, std::vector<std::string>& _files, std::vector<FontLine>& _fonts)
{
    std::ifstream in(_path);
    if (!in) {
        std::fprintf(stderr, "fontbaker: cannot read %s\n", _path.c_str());
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line. A line that is blank or
        // only a comment then yields no first word and is skipped.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind))
            continue;
        std::string file;
        words >> file;
        if (kind == "file" && !file.empty()) {
            _files.push_back(file);
            continue;
        }
        FontLine font{file, "", 0, 0, ""};
        std::string id;
        // Stays null unless every word of a font line was read, so the one check below also
        // catches unknown kinds, missing words and a "file" line without a name.
        char* idEnd = nullptr;
        unsigned long long idValue = 0;
        // Base 0 takes decimal, 0x hex and, after a leading 0, octal. For "12x" idEnd stops at the
        // 'x' and the line is refused; a number too big for strtoull comes back as its maximum and
        // fails the 0xFFFFFFFF limit.
        if (kind == "font" && words >> font.pack >> id >> font.pixels >> font.characters)
            idValue = std::strtoull(id.c_str(), &idEnd, 0);
        if (!idEnd || *idEnd != '\0' || idValue > 0xFFFFFFFFull || font.pixels == 0 || font.pixels > 512) {
            std::fprintf(stderr, "fontbaker: %s line %d: expected 'file <name>' or 'font <file> <pack> <id> <pixels 1-512> <characters>'\n",
                         _path.c_str(), number);
            return false;
        }
        font.id = uint32_t(idValue);
        _fonts.push_back(font);
        // A font line announces its file too, so no separate "file" line is needed for it.
        _files.push_back(file);
    }
    return true;
}

// A page of white glyphs as grey and alpha: the engine samples the same texels from half the
// memory. Grey is the red channel, so the clear texels between glyphs keep their colour too.
std::vector<uint8_t> GreyAlphaPayload(const Image& _page)
{
    std::vector<uint8_t> pixels;
    // Two bytes per pixel: a 256 by 256 page takes 131072. The cast comes first so that the
    // product is computed in size_t.
    pixels.reserve(size_t(_page.width) * _page.height * 2);
    for (uint32_t y = 0; y < _page.height; ++y) {
        for (uint32_t x = 0; x < _page.width; ++x) {
            const uint8_t* pixel = _page.At(x, y);
            pixels.push_back(pixel[0]);
            pixels.push_back(pixel[3]);
        }
    }
    return MakeTexturePayload(kFormatLuminanceAlpha, uint16_t(_page.width), uint16_t(_page.height), pixels);
}

// Binary mode keeps the bytes of a baked set from being altered by newline translation.
bool WriteFile(const std::filesystem::path& _path, const std::string& _text)
{
    std::ofstream out(_path, std::ios::binary);
    out << _text;
    return bool(out);
}

} // namespace

// Returns 2 for wrong usage and 1 for any reported failure. Every font is baked in memory before
// the first file is written, so a bad manifest line or font leaves the out folder untouched.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontbaker <font.ttf> <manifest> <out folder>\n");
        return 2;
    }
    std::vector<std::string> files;
    std::vector<FontLine> lines;
    if (!ReadManifest(argv[2], files, lines))
        return 1;
    FontBaker baker;
    std::string error;
    if (!baker.Open(argv[1], error)) {
        std::fprintf(stderr, "fontbaker: %s\n", error.c_str());
        return 1;
    }
    std::map<std::string, std::vector<BakedFont>> fontsByFile;
    std::map<std::string, PackWriter> packs;
    // The lookup alone creates an empty entry, which is how a file without fonts still gets
    // written.
    for (const std::string& file : files)
        fontsByFile[file];
    for (const FontLine& line : lines) {
        std::vector<uint32_t> characters;
        BakedFont font;
        if (!CharacterSet(line.characters, characters)) {
            std::fprintf(stderr, "fontbaker: unknown characters '%s'\n", line.characters.c_str());
            return 1;
        }
        if (!baker.Bake(line.id, line.pixels, characters, font, error)) {
            std::fprintf(stderr, "fontbaker: font 0x%08X: %s\n", line.id, error.c_str());
            return 1;
        }
        RegionRecord page;
        page.textureId = font.pageTextureId;
        // The region spans the whole page, so its size and its source size are the same.
        page.sourceWidth = page.width = uint16_t(font.page.width);
        page.sourceHeight = page.height = uint16_t(font.page.height);
        // Created on first use; later lines naming the same pack add their pages to it.
        PackWriter& pack = packs[line.pack];
        pack.AddBlob(font.pageTextureId, kTextureTag, GreyAlphaPayload(font.page));
        pack.AddBlob(font.pageRegionId, kRegionTag, MakeRegionPayload(page));
        font.page = Image(); // the pack holds it now
        fontsByFile[line.fontsFile].push_back(std::move(font));
    }

    const std::filesystem::path out(argv[3]);
    std::filesystem::create_directories(out / "locale" / "EN");
    for (const auto& [file, fonts] : fontsByFile) {
        const std::filesystem::path text = out / file;
        // replace_extension changes the path it is called on, hence the copy of text.
        const std::filesystem::path baked = std::filesystem::path(text).replace_extension(".fontset");
        const std::pair<std::filesystem::path, std::string> outputs[] = {{text, MakeFontsFileText(fonts)},
                                                                          {baked, MakeBakedFontSet(fonts)}};
        for (const auto& [path, bytes] : outputs) {
            if (!WriteFile(path, bytes)) {
                std::fprintf(stderr, "fontbaker: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    for (const auto& [name, pack] : packs) {
        const std::string path = (out / "locale" / "EN" / (name + "_x2.pack")).string();
        if (!pack.Write(path, error)) {
            std::fprintf(stderr, "fontbaker: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
