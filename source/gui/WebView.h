#pragma once
#include "source/gui/Dialog.h"

namespace Kelvane::Fizzgrove {

// The place of an embedded web page. There is no browser on this platform: the
// view keeps its area and the address it would open (http and https only).
class WebView : public Dialog {
public:
    explicit WebView(const Engine::String& _name) : Dialog(_name) {}

    // Placed at the rectangle's top-left corner with extents of its size.
    void SetRect(int32_t _left, int32_t _top, int32_t _right, int32_t _bottom);
    // False, keeping the previous address, for anything but http and https.
    bool SetUrl(const Engine::String& _url);
    const Engine::String& GetUrl() const { return m_url; }

private:
    Engine::String m_url;
};

} // namespace Kelvane::Fizzgrove
