#pragma once
#include "tools/bundle/AssetRegistry.h"
#include "tools/bundle/StandInPainter.h"
#include "tools/skeletal/SkeletonSource.h"
#include "tools/timeline/TimelineSource.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// Bakes the registry into the bundle's content. Per resource pack, under locale/EN/: the
// pictures packed into atlases in <name>_x2.pack and <name>_x4.pack (pictures above 512
// layout pixels get a texture of their own), and the timelines, each drawing a picture of
// its own, in <name>_anims.pack. Per skeleton, under spine_assets/: <path>.skel,
// <path>.atlas and the page pictures wp/x2 and wp/x4 beside them; a pig skeleton also its
// metadata <path>.pig.json:
//   {"skeleton": "Pigs_Classic", "skins": ["Pig_Red", ...],
//    "animations": ["eAnimation_Idle", ...]}   (animation names in skeleton order)
// Derived ids (atlases, timeline pictures) are checked against the registry and each other.
// A row is drawn from its SVG of assets/art/ (a timeline: its own picture); a row without
// one yet is the stand-in painter's labelled disc. Given a key folder, a pack whose rows,
// sources and templates are those of its last writing (by this same tool) is left as it
// is, so a changed picture draws its own pack again and no other.
class BundleBaker {
public:
    BundleBaker(const AssetRegistry& _registry, const StandInPainter& _painter)
        : m_registry(_registry), m_painter(_painter)
    {
    }

    // Reads the template files the rows name ("timeline_<name>.json", "skeleton_<name>.json").
    bool LoadTemplates(const std::string& _folder);
    // Reads and fills the SVG sources the rows name, under _artFolder.
    bool LoadArt(const std::string& _artFolder);
    // Where each pack's key (what it was last written from) is kept.
    void SetKeyFolder(const std::string& _folder) { m_keyFolder = _folder; }
    bool Write(const std::string& _bundleFolder);
    const std::vector<std::string>& GetProblems() const { return m_problems; }

    // The picture a timeline shows, derived from its id.
    static uint32_t PictureIdOf(uint32_t _timelineId);
    static std::string PackPath(const std::string& _packName, const std::string& _suffix);

private:
    struct Picture {
        uint32_t id;
        std::string templateName;
        uint32_t width;
        uint32_t height;
        uint32_t labelId;
        const AssetRegistry::Row* row; // the row drawn, for its source
    };

    // The picture at the pack's scale: from its source, else the stand-in. False (a
    // problem) when the source cannot be drawn.
    bool Draw(const Picture& _picture, uint32_t _scale, Image& _image);
    bool DrawSource(const AssetRegistry::Row& _row, const std::string& _svg, uint32_t _width, uint32_t _height,
                    uint32_t _scale, Image& _image);
    // What a pack is written from: the tool, its rows, their sources and templates.
    std::string PackKey(const AssetRegistry::Pack& _pack) const;
    bool IsUnchanged(const std::string& _bundle, const AssetRegistry::Pack& _pack, const std::string& _key) const;

    // Adds a derived id for its owner; false (a problem) when another owner has it.
    bool ClaimId(uint32_t _id, const std::string& _owner);
    bool WritePack(const std::string& _bundle, const AssetRegistry::Pack& _pack);
    bool WriteScaledPack(const std::string& _path, const std::string& _packName, const std::vector<Picture>& _pictures,
                         uint32_t _scale);
    bool WriteSkeleton(const std::string& _bundle, const AssetRegistry::Row& _row);
    // images/x<scale>/<path> for each scale, as WebP.
    bool WritePicture(const std::string& _bundle, const AssetRegistry::Row& _row);
    void Problem(const std::string& _where, const std::string& _what) { m_problems.push_back(_where + ": " + _what); }

    const AssetRegistry& m_registry;
    const StandInPainter& m_painter;
    std::map<std::string, TimelineSource> m_timelineTemplates;
    std::map<std::string, skeletal::tools::SkeletonSource> m_skeletonTemplates;
    std::map<std::string, std::string> m_templateTexts; // file name -> its text
    std::map<std::string, std::string> m_sources; // row id -> its filled SVG
    std::string m_keyFolder;
    std::map<uint32_t, std::string> m_usedIds; // id -> its owner
    std::vector<std::string> m_problems;
};

} // namespace Kelvane::Tools
