// pictureembed: renders SVG sources to PNG pictures and writes them into a C++ source as a table,
// so a program serves drawn pictures without reading files at run time.
//   pictureembed <out.cpp> <header> <namespace> <name>:<source.svg>:<width>x<height>[:<key>=<value>,...] ...
// The source defines `std::string_view drawnPicture(std::string_view _name)` in <namespace>,
// empty for a name it does not hold. Parameters fill the source's "{{key}}" marks.
#include "tools/art/SvgArt.h"
#include "tools/content/ImageFiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Kelvane::Tools::SvgParameters;

// One picture argument taken apart by Parse; the parameters keep their order on the command line.
struct Picture {
    std::string name;
    std::string source;
    uint32_t width = 0;
    uint32_t height = 0;
    SvgParameters parameters;
};

// Keeps empty parts, so "a::b" gives "a", "" and "b", and a text without the separator comes back
// as one part.
std::vector<std::string> Split(const std::string& _text, char _separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = _text.find(_separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(_text.substr(start, at - start));
    parts.push_back(_text.substr(start));
    return parts;
}

bool Parse(const std::string& _argument, Picture& _picture)
{
    const std::vector<std::string> parts = Split(_argument, ':');
    // Every colon separates, so neither the source's path nor a parameter's value can hold one.
    if (parts.size() < 3 || parts.size() > 4 || parts[0].empty())
        return false;
    _picture.name = parts[0];
    _picture.source = parts[1];
    unsigned width = 0;
    unsigned height = 0;
    char extra = 0;
    // The %c catches trailing text: "58x58" converts two fields, "58x58px" three and "58" one, and
    // only two will do.
    if (std::sscanf(parts[2].c_str(), "%ux%u%c", &width, &height, &extra) != 2 || width == 0 || height == 0)
        return false;
    _picture.width = width;
    _picture.height = height;
    if (parts.size() == 4)
        for (const std::string& pair : Split(parts[3], ',')) {
            // Splits at the first "=", so a value may hold more of them: "a=b=c" sets a to "b=c".
            // An empty value is accepted, an empty key is not.
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos || equals == 0)
                return false;
            _picture.parameters.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
    return true;
}

bool Render(const Picture& _picture, std::vector<uint8_t>& _png, std::string& _error)
{
    std::ifstream in(_picture.source, std::ios::binary);
    if (!in) {
        _error = "cannot read it";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string svg = text.str();
    Kelvane::Tools::Image image;
    // The steps stop at the first that fails, which leaves its own problem in _error for main to
    // print after the source's name.
    return Kelvane::Tools::FillSvgParameters(svg, _picture.parameters, _error)
           && Kelvane::Tools::RenderSvg(svg, _picture.width, _picture.height, image, _error)
           && Kelvane::Tools::EncodePng(image, _png, _error);
}

} // namespace

int main(int _argc, char** _argv)
{
    // At least one picture is required, as the generated kPictures array takes its size from its
    // entries and cannot be empty.
    if (_argc < 5) {
        std::fprintf(stderr, "usage: pictureembed <out.cpp> <header> <namespace> <name>:<source.svg>:<w>x<h>[:k=v,...] ...\n");
        return 2;
    }
    // The whole source is collected in memory and written at the end, so a picture that fails
    // leaves an existing output file untouched.
    std::ostringstream out;
    // The given header is the generated source's only include, so it has to bring in
    // std::string_view and std::size_t.
    out << "// Written by pictureembed from SVG sources: edit the sources, not this file.\n"
        << "#include \"" << _argv[2] << "\"\n\nnamespace " << _argv[3] << " {\n\nnamespace {\n\n";
    // A picture's place in this list is also the number of its array: the first is kPicture0. The
    // name must therefore be added after its array is written.
    std::vector<std::string> names;
    for (int i = 4; i < _argc; ++i) {
        Picture picture;
        if (!Parse(_argv[i], picture)) {
            std::fprintf(stderr, "pictureembed: %s: not <name>:<source.svg>:<w>x<h>[:k=v,...]\n", _argv[i]);
            return 1;
        }
        std::vector<uint8_t> png;
        std::string error;
        if (!Render(picture, png, error)) {
            std::fprintf(stderr, "pictureembed: %s: %s\n", picture.source.c_str(), error.c_str());
            return 1;
        }
        out << "constexpr unsigned char kPicture" << names.size() << "[] = {";
        // Breaks the line before every 24th byte; the cast to unsigned prints a number where the
        // stream would print a character.
        for (std::size_t at = 0; at < png.size(); ++at)
            out << (at % 24 == 0 ? "\n    " : "") << unsigned(png[at]) << ',';
        out << "\n};\n\n";
        names.push_back(picture.name);
    }
    out << "struct Entry {\n    std::string_view name;\n    const unsigned char* bytes;\n    std::size_t size;\n};\n\n"
        << "constexpr Entry kPictures[] = {\n";
    // Each entry takes its size from its own array by sizeof, so the table cannot disagree with
    // the bytes.
    for (std::size_t at = 0; at < names.size(); ++at)
        out << "    {\"" << names[at] << "\", kPicture" << at << ", sizeof kPicture" << at << "},\n";
    // The generated lookup goes through the table in command-line order, so the first of two
    // pictures with one name is served.
    out << "};\n\n} // namespace\n\nstd::string_view drawnPicture(std::string_view _name)\n{\n"
        << "    for (const Entry& entry : kPictures)\n        if (entry.name == _name)\n"
        << "            return {reinterpret_cast<const char*>(entry.bytes), entry.size};\n    return {};\n}\n\n"
        << "} // namespace " << _argv[3] << "\n";
    // Copied into bytes because WriteFileBytes is handed a byte vector.
    const std::string text = out.str();
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    if (!Kelvane::Tools::WriteFileBytes(_argv[1], bytes)) {
        std::fprintf(stderr, "pictureembed: cannot write %s\n", _argv[1]);
        return 1;
    }
    return 0;
}
