#pragma once
#include "tools/bundle/AssetRegistry.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Content::Testing {

// The bundle the build wrote, as the engine's bundle folder (documents and caches in
// a scratch folder), and the shared offscreen view; false when this machine has no
// offscreen GL context (the folders are set all the same).
bool UseBuiltBundle();
// The bundle's files as the tests read them directly.
std::string BundlePath(const std::string& _relative);
// A file of the scratch Documents folder UseBuiltBundle set, searched before the bundle.
std::string DocumentsPath(const std::string& _relative);
// The registry of the source tree, read once.
const Tools::AssetRegistry& GameRegistry();

// Loads, through one asset manager with the texture and timeline factories, every pack
// the rows name at the scale, and checks that each region, timeline and font row
// resolves with its kind in its own pack, that no id is in two packs and that each named
// page of a pack is one atlas holding no other page's pictures. One finding per problem,
// naming the row by its id and user, or the page.
std::vector<std::string> ResolveRegistry(const Tools::AssetRegistry& _registry, uint8_t _scale);

// The registry rows of the pictures the drawers under _root can show, shown or hidden (a
// region by its id, a timeline by its picture), split by whether a source draws them or a
// labelled stand-in does. Rows are named by their id and user.
struct ShownRows {
    std::set<std::string> drawn;
    std::set<std::string> standIns;
};
ShownRows RowsShownUnder(const Engine::Node& _root);

// A picture drawn out of its own shape: its drawer's rectangle on the screen (width over
// height) and the row's picture differ by more than the limit's factor either way.
struct StretchedPicture {
    std::string widget; // the nearest named node from the drawer up
    std::string row; // the row's id
    std::string fault; // "<widget> draws <row> at WxH, a picture of wxh"
};
// The pictures shown under _root (every node down to the drawer visible and not clear, the
// drawer not drawn clear) that are stretched past _limit; a nine-slice row stretches by its
// borders and is never one.
std::vector<StretchedPicture> StretchedPicturesUnder(Engine::Node& _root, float _limit);
// Whether the picture of _textureId is a nine-slice frame, made to hold something.
bool IsFramePicture(uint32_t _textureId);

} // namespace Kelvane::Content::Testing
