/*
 * Holds the area and address of an embedded page. An address is stored after passing
 * IsOpenableWebUrl; a refused one is logged under the widget's name.
 */
#include "source/gui/WebView.h"

#include "engine/Core/Log.h"
#include "source/gui/loading/LayoutRules.h"

namespace Kelvane::Fizzgrove {

void WebView::SetRect(int32_t _left, int32_t _top, int32_t _right, int32_t _bottom)
{
    SetPosition(Engine::Vec2(float(_left), float(_top)));
    // Extents are local: left 10 and right 110 give 0 to 100.
    Node::SetExtents(Engine::Rect{0.0f, 0.0f, float(_right - _left), float(_bottom - _top)});
}

bool WebView::SetUrl(const Engine::String& _url)
{
    if (!IsOpenableWebUrl(_url)) {
        Engine::LogError((Engine::String("web view ") + GetName() + ": refused address " + _url).CStr());
        return false;
    }
    m_url = _url;
    return true;
}

} // namespace Kelvane::Fizzgrove
