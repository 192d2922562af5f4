#pragma once
#include "tools/skeletal/SkeletonSource.h"
#include "tools/timeline/TimelineSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Tools {

// The templates of assets/templates/ turned into one registry row's timeline or skeleton.
//
// A timeline template ("timeline_<name>.json", our timeline source) draws its graphic
// layers of "ref" 0 with the row's picture, sized to the row when the layer gives no
// size; each of the row's named layers becomes one more graphic layer of that picture
// under the first channel layer, so the code that fills layers by name finds them,
// unless the template holds a layer of that name, which then keeps the template's place.
// Anything waited on needs a channel layer with a finite end: graphic layers alone
// end inside the first play, before an owner could listen.
TimelineSource InstantiateTimeline(const TimelineSource& _template, uint32_t _pictureId, float _width, float _height,
                                   const std::vector<std::string>& _namedLayers);

// A skeleton template ("skeleton_<name>.json", the skeletal writer's source) named after
// the last part of the path, its page after the same stem, and every skin of the row a
// copy of the default skin under that name.
skeletal::tools::SkeletonSource InstantiateSkeleton(const skeletal::tools::SkeletonSource& _template,
                                                    const std::string& _path, const std::vector<std::string>& _skins);

} // namespace Kelvane::Tools
