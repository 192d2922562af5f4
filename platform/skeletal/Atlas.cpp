/*
 * Loads a texture atlas from its text form and frees it again. The text is a header line followed
 * by page and region lines, where each region belongs to the last page named before it. Parsing
 * checks every line and stops at the first problem, which is logged with the path. Page textures
 * are requested only after parsing succeeds, and disposing the atlas hands each page to the
 * dispose hook before the memory goes.
 */
#include "platform/skeletal/Atlas.h"

#include "platform/skeletal/DataFormat.h"
#include "platform/skeletal/HostHooks.h"
#include "platform/skeletal/ErrorLog.h"
#include "platform/skeletal/FindByName.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr int kMaxPageSize = 65535;

// The words are views into _line, so the text must outlive them. Runs of blanks never produce an
// empty word, which lets callers read a word's first character unchecked.
std::vector<std::string_view> SplitWords(std::string_view _line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < _line.size())
    {
        while (i < _line.size() && (_line[i] == ' ' || _line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < _line.size() && _line[i] != ' ' && _line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(_line.substr(start, i - start));
    }
    return words;
}

bool ParseInt(std::string_view _word, int _min, int _max, int& _value)
{
    const char* end = _word.data() + _word.size();
    // Digits that overflow an int give an error, and text left after the number, as in "12px",
    // leaves next short of end. _value may have been written even when the result is false.
    auto [next, error] = std::from_chars(_word.data(), end, _value);
    return error == std::errc() && next == end && _value >= _min && _value <= _max;
}

bool IsPlainFileName(std::string_view _name)
{
    // Keeps a page in the atlas's own folder: with no separator and no "..", the name cannot lead
    // elsewhere.
    return _name != "." && _name != ".." && _name.find_first_of("/\\") == std::string_view::npos;
}

// Parses the whole text; on failure _problem says what is wrong and where.
bool ParseAtlas(std::string_view _text, spAtlas& _atlas, std::string& _problem)
{
    for (char c : _text)
    {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative where
        // char is signed. Zero bytes are refused too, so names are not cut short when passed as C
        // strings.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t')
        {
            _problem = "control character in the text";
            return false;
        }
    }
    bool sawHeader = false;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < _text.size())
    {
        std::size_t end = _text.find('\n', pos);
        // The last line may lack a line break; pos then ends up past the text and stops the loop.
        if (end == std::string_view::npos)
            end = _text.size();
        std::string_view line = _text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Accepts lines that end in \r\n.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> words = SplitWords(line);
        // Blank and comment lines are allowed even before the header, and have already been
        // counted for the line numbers in messages.
        if (words.empty() || words[0][0] == '#')
            continue;
        std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (!sawHeader)
        {
            // Compared word by word, so the amount of space between the header's words does not
            // matter.
            if (SplitWords(skeletal::format::kAtlasHeader) != words)
            {
                _problem = where + "expected \"" + skeletal::format::kAtlasHeader + "\"";
                return false;
            }
            sawHeader = true;
        }
        else if (words[0] == "page")
        {
            auto page = std::make_unique<spAtlasPage>();
            // The word count is tested first because the later conditions index into words.
            if (words.size() != 4 || !IsPlainFileName(words[1]) ||
                !ParseInt(words[2], 1, kMaxPageSize, page->width) ||
                !ParseInt(words[3], 1, kMaxPageSize, page->height))
            {
                _problem = where + "expected \"page <file name> <width> <height>\" with sizes 1 to 65535";
                return false;
            }
            page->name = words[1];
            page->atlas = &_atlas;
            // Pages live on the heap, so the pointers regions hold to them stay valid when this
            // vector grows.
            _atlas.pages.push_back(std::move(page));
        }
        else if (words[0] == "region")
        {
            if (_atlas.pages.empty())
            {
                _problem = where + "region before the first page";
                return false;
            }
            spAtlasPage* page = _atlas.pages.back().get();
            spAtlasRegion region;
            region.page = page;
            // The order matters: x and y are read first because they limit the size. On a page 256
            // wide, x 200 leaves widths 1 to 56.
            if (words.size() != 6 || !ParseInt(words[2], 0, page->width - 1, region.x) ||
                !ParseInt(words[3], 0, page->height - 1, region.y) ||
                !ParseInt(words[4], 1, page->width - region.x, region.width) ||
                !ParseInt(words[5], 1, page->height - region.y, region.height))
            {
                _problem = where + "expected \"region <name> <x> <y> <width> <height>\" inside its page";
                return false;
            }
            region.name = words[1];
            // Names must be unique over all pages, since regions are looked up by name alone.
            for (const spAtlasRegion& other : _atlas.regions)
            {
                if (other.name == region.name)
                {
                    _problem = where + "second region named \"" + region.name + "\"";
                    return false;
                }
            }
            const float pageWidth = static_cast<float>(page->width);
            const float pageHeight = static_cast<float>(page->height);
            // On a page 256 wide, x 64 and width 32 give u 0.25 and u2 0.375.
            region.u = static_cast<float>(region.x) / pageWidth;
            region.v = static_cast<float>(region.y) / pageHeight;
            region.u2 = static_cast<float>(region.x + region.width) / pageWidth;
            region.v2 = static_cast<float>(region.y + region.height) / pageHeight;
            _atlas.regions.push_back(std::move(region));
        }
        else
        {
            _problem = where + "unknown line \"" + std::string(words[0]) + "\"";
            return false;
        }
    }
    // Any other first line has already failed the header check, so only blank or comment lines can
    // lead here.
    if (!sawHeader)
        _problem = "empty file";
    else if (_atlas.pages.empty())
        _problem = "no pages";
    return sawHeader && !_atlas.pages.empty();
}

} // namespace

spAtlas* spAtlas_createFromFile(const char* _path, void* _rendererObject)
{
    if (_path == nullptr)
        return nullptr;
    std::string text;
    if (!skeletal::ReadHostFile(_path, text))
        return nullptr;

    // Owned here until release() below, so the early return on a parse failure frees it.
    auto atlas = std::make_unique<spAtlas>();
    atlas->rendererObject = _rendererObject;
    std::string problem;
    if (!ParseAtlas(text, *atlas, problem))
    {
        skeletal::LogError(_path, problem);
        return nullptr;
    }

    // Textures are created only once the whole file is known to be sound.
    const char* slash = std::strrchr(_path, '/');
    // Keeps the slash: "art/ui.atlas" gives "art/", and a path without a slash gives an empty
    // folder.
    std::string folder(_path, slash ? static_cast<std::size_t>(slash - _path + 1) : 0);
    for (const auto& page : atlas->pages)
        _spAtlasPage_createTexture(page.get(), (folder + page->name).c_str());
    return atlas.release();
}

void spAtlas_dispose(spAtlas* _atlas)
{
    if (_atlas == nullptr)
        return;
    // Must come before the delete, because the hook is given the page itself.
    for (const auto& page : _atlas->pages)
        _spAtlasPage_disposeTexture(page.get());
    delete _atlas;
}

spAtlasRegion* spAtlas_findRegion(spAtlas* _atlas, const char* _name)
{
    return _atlas == nullptr ? nullptr : skeletal::FindByName(_atlas->regions, _name);
}
