/*
 * Turns a template into the timeline or skeleton of one row by changing a copy, so the same
 * template can serve further rows. For a timeline, a first pass over the layers binds pictures and
 * collects the highest id and the first channel layer; the second loop needs both to append the
 * named layers. For a skeleton, the name is settled first because the page files are built from
 * it.
 */
#include "tools/bundle/RowTemplates.h"

#include <algorithm>

namespace Kelvane::Tools {

namespace {

constexpr uint32_t kChannelLayer = 1;
constexpr uint32_t kGraphicLayer = 2;

} // namespace

TimelineSource InstantiateTimeline(const TimelineSource& _template, uint32_t _pictureId, float _width, float _height,
                                   const std::vector<std::string>& _namedLayers)
{
    TimelineSource timeline = _template;
    // Zero stands for "none found yet" in both; without a channel layer the added layers get
    // parent id 0.
    uint32_t lastId = 0;
    uint32_t channelLayer = 0;
    for (TimelineLayer& layer : timeline.layers) {
        lastId = std::max(lastId, layer.id);
        if (layer.type == kChannelLayer && channelLayer == 0)
            channelLayer = layer.id;
        if (layer.type == kChannelLayer || layer.reference != 0)
            continue;
        layer.reference = _pictureId;
        // One negative side is enough to replace both.
        if (layer.width < 0.0f || layer.height < 0.0f) {
            layer.width = _width;
            layer.height = _height;
        }
    }
    // Side by side across the picture, each a third of its smaller side.
    const float side = std::min(_width, _height) / 3.0f;
    const float count = float(_namedLayers.size());
    // The search runs over the template, not the growing copy, so a name listed twice is added
    // twice.
    for (size_t i = 0; i < _namedLayers.size(); ++i) {
        // A template that places the layer itself keeps its place.
        const auto placed = std::find_if(_template.layers.begin(), _template.layers.end(),
                                         [&](const TimelineLayer& _layer) { return _layer.name == _namedLayers[i]; });
        if (placed != _template.layers.end())
            continue;
        TimelineLayer layer;
        layer.id = ++lastId;
        layer.type = kGraphicLayer;
        layer.reference = _pictureId;
        layer.parentId = channelLayer;
        // Offsets are spread evenly around zero: three layers on a width of 120 get -40, 0 and 40,
        // a single one gets 0.
        layer.x = (float(i) - (count - 1.0f) / 2.0f) * _width / std::max(count, 1.0f);
        layer.y = -_height / 4.0f;
        layer.width = side;
        layer.height = side;
        layer.name = _namedLayers[i];
        timeline.layers.push_back(layer);
    }
    return timeline;
}

skeletal::tools::SkeletonSource InstantiateSkeleton(const skeletal::tools::SkeletonSource& _template,
                                                    const std::string& _path, const std::vector<std::string>& _skins)
{
    skeletal::tools::SkeletonSource skeleton = _template;
    const size_t slash = _path.rfind('/');
    skeleton.name = slash == std::string::npos ? _path : _path.substr(slash + 1);
    for (skeletal::tools::PageSource& page : skeleton.atlas.pages)
        page.file = skeleton.name + ".png";
    const auto defaultSkin = std::find_if(skeleton.skins.begin(), skeleton.skins.end(),
                                          [](const skeletal::tools::SkinSource& _skin) { return _skin.name == "default"; });
    // Held by value, since push_back below may reallocate the skins and invalidate the iterator.
    // Without a default skin, the row's skins start out empty.
    const skeletal::tools::SkinSource base = defaultSkin != skeleton.skins.end() ? *defaultSkin : skeletal::tools::SkinSource{};
    for (const std::string& name : _skins) {
        skeletal::tools::SkinSource skin = base;
        skin.name = name;
        skeleton.skins.push_back(skin);
    }
    return skeleton;
}

} // namespace Kelvane::Tools
