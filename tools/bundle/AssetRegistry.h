#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Tools {

// The asset-id registry of the game's content: assets/packs.tsv names the resource
// packs and assets/ids.tsv lists every asset the game looks up, one row each:
//
//   # id        kind      pack  size   template  layers      user                            source
//   0xAD77E6E5  region    15    58x58  aqua      -           BubbleArt colour texture aqua   bubbles/bubble.svg
//   0x34886FC2  timeline  15    58x58  once      bubblered   PackBurstAnimationManager
//   Thudo/Thudo skeleton  -     120x120 bird     Thudo       ThudoView skeletal model
//
// Columns are tab-separated; '#' starts a comment line. Ids are 0x and eight hex digits,
// skeletons are named by their path under spine_assets/. Pack is a resource pack number
// of packs.tsv (fonts: their fonts file, skeletons: -), for regions and timelines optionally
// followed by "/<page>": their pictures go on the pack's atlas page of that name. Size is the picture in layout
// pixels (fonts: the pixel size). Template: region disc, panel, background, shine or a bubble
// colour; timeline and skeleton templates are files of assets/templates/; fonts name
// their character set. Layers: the named layers the code fills (skeletons: their skins).
// Source (optional, all but fonts): the SVG under assets/art/ the picture
// is drawn from, "<path>.svg" or "<path>.svg?name=value&name=value" for its parameters; a
// row of a bubble colour gives "colour" (its name) and "fill" (#rrggbb) to a source that
// names them; a skeleton's source draws every part of its rig, told which by {{part}} (the
// atlas region's name). A region's "slice=N" is no parameter: it makes the picture a
// nine-slice frame whose N layout pixels at each edge keep their size when it is stretched.
// A row without a source is drawn as a disc labelled with its id.
// packs.tsv rows are "<number> <file name> <what it holds>", the file being
// locale/EN/<file name>_x2.pack, _x4.pack and _anims.pack.
//
// Reading goes on after a problem so that one run reports every bad row as
// "<file>:<line>: <problem>".
class AssetRegistry {
public:
    enum class Kind { Region, Timeline, Font, Skeleton, Picture };

    struct Row {
        std::string id; // as written
        uint32_t numericId = 0; // every kind but skeletons and pictures
        Kind kind = Kind::Region;
        std::string pack;
        // Regions and timelines: the named atlas page of the pack their pictures are kept on
        // apart from the rest, so that a screen drawing only those uploads only that page;
        // empty for the pack's shared pages.
        std::string page;
        uint32_t width = 0; // fonts: the pixel size
        uint32_t height = 0;
        std::string templateName;
        std::vector<std::string> layers;
        std::string user;
        std::string source; // the SVG path under assets/art/; empty for a stand-in
        std::vector<std::pair<std::string, std::string>> parameters; // the source's given in the row
        uint32_t slice = 0; // layout pixels kept at each edge of a nine-slice frame; 0 for none
        std::string where; // "<file>:<line>"

        // "<id> (<user>)", how problems and tests name a row.
        std::string Describe() const { return id + " (" + user + ")"; }
    };

    struct Pack {
        uint32_t number = 0;
        std::string name;
        std::string contents;
    };

    // Packs first: the rows refer to them.
    bool ReadPacks(const std::string& _path);
    bool ReadIds(const std::string& _path);
    // Both files from the assets folder.
    bool Read(const std::string& _assetsFolder);

    const std::vector<std::string>& GetProblems() const { return m_problems; }
    const std::vector<Row>& GetRows() const { return m_rows; }
    const std::map<uint32_t, Pack>& GetPacks() const { return m_packs; }
    // The pack of a region or timeline row; null for other kinds.
    const Pack* FindPack(const Row& _row) const;

    static const char* KindName(Kind _kind);
    // The colour of a region template that names a bubble colour; false for the others.
    static bool GetTemplateColour(const std::string& _template, uint8_t _rgb[3]);

private:
    using Line = std::vector<std::string>;
    // Calls _row for every line that is not blank or a comment, split at tabs.
    bool ReadLines(const std::string& _path, void (AssetRegistry::*_row)(const Line&, const std::string&));
    void AddPack(const Line& _columns, const std::string& _where);
    void AddRow(const Line& _columns, const std::string& _where);
    bool ReadId(Row& _row, const std::string& _text);
    bool ReadPackColumn(Row& _row, const std::string& _text);
    bool ReadSize(Row& _row, const std::string& _text);
    bool ReadTemplate(Row& _row, const std::string& _text);
    bool ReadSlice(Row& _row, const std::string& _value);
    bool ReadSource(Row& _row, const std::string& _text);
    void Problem(const std::string& _where, const std::string& _what);

    std::vector<std::string> m_problems;
    std::vector<Row> m_rows;
    std::map<uint32_t, Pack> m_packs;
    std::map<std::string, std::string> m_seenIds; // id -> where
};

} // namespace Kelvane::Tools
