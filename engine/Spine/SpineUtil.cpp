/*
 * Turns names into keys, blend modes into material indices and page paths into texture paths, and
 * keeps no state between calls.
 */
#include "engine/Spine/SpineUtil.h"

#include "engine/Core/Assert.h"
#include "platform/skeletal/SkeletonData.h"

#include <functional>

namespace Kelvane::Engine::SpineUtil {

uint64_t HashName(const std::string& _name)
{
    return static_cast<uint64_t>(std::hash<std::string>{}(_name));
}

bool IsDrawableBlendMode(int32_t _blendMode)
{
    return _blendMode == SP_BLEND_MODE_NORMAL || _blendMode == SP_BLEND_MODE_ADDITIVE;
}

int32_t GetMaterialIndex(int32_t _blendMode)
{
    KELVANE_ASSERT(IsDrawableBlendMode(_blendMode), "Engine/Spine/SpineUtil");
    return _blendMode == SP_BLEND_MODE_ADDITIVE ? 3 : 1;
}

String GetSpinePageTexturePath(const std::string& _pagePath, uint32_t _scale)
{
    const size_t slash = _pagePath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = _pagePath.rfind('.');
    // A dot before the name belongs to a folder, so "a.b/hero" keeps "hero" whole. At scale 2,
    // "art/hero.png" becomes "art/wp/x2/hero.webp".
    const size_t stemEnd = dot == std::string::npos || dot < nameStart ? _pagePath.size() : dot;
    const std::string path = _pagePath.substr(0, nameStart) + "wp/x" + std::to_string(_scale) + "/" +
                             _pagePath.substr(nameStart, stemEnd - nameStart) + ".webp";
    return String(path.c_str());
}

} // namespace Kelvane::Engine::SpineUtil
