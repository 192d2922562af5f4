#pragma once
#include "tools/placeholders/AssetRegistry.h"
#include "tools/placeholders/PlaceholderPainter.h"
#include "tools/skeletal/SkeletonSource.h"
#include "tools/timeline/TimelineSource.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// Turns the registry into the bundle's placeholder content. Per resource pack, under
// locale/EN/: the pictures packed into atlases in <name>_x2.pack and <name>_x4.pack
// (pictures above 512 layout pixels get a texture of their own), and the timelines, each
// drawing a small picture of its own id, in <name>_anims.pack. Per skeleton, under
// spine_assets/: <path>.skel, <path>.atlas and the page pictures wp/x2 and wp/x4 beside
// them; a pig skeleton also its metadata <path>.pig.json:
//   {"skeleton": "Pigs_Classic", "skins": ["Pig_Red", ...],
//    "animations": ["eAnimation_Idle", ...]}   (animation names in skeleton order)
// Derived ids (atlases, timeline pictures) are checked against the registry and each other.
class PlaceholderBundle {
public:
    PlaceholderBundle(const AssetRegistry& _registry, const PlaceholderPainter& _painter)
        : m_registry(_registry), m_painter(_painter)
    {
    }

    // Reads the template files the rows name ("timeline_<name>.json", "skeleton_<name>.json").
    bool LoadTemplates(const std::string& _folder);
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
    };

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
    const PlaceholderPainter& m_painter;
    std::map<std::string, TimelineSource> m_timelineTemplates;
    std::map<std::string, skeletal::tools::SkeletonSource> m_skeletonTemplates;
    std::map<uint32_t, std::string> m_usedIds; // id -> its owner
    std::vector<std::string> m_problems;
};

} // namespace Kelvane::Tools
