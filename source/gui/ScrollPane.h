#pragma once
#include "engine/Graphics/DrawCallQueue.h"
#include "source/gui/Dialog.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Image;

// A dialog larger than its window: its widgets hang on a content node that the
// player drags along one axis. The content is clipped to the view, coasts after
// release (friction 0.88 per update), springs back when pulled past either end,
// and a scroll bar shows the position and fades when the content rests.
class ScrollPane : public Dialog {
    KELVANE_CLASS(ScrollPane, Dialog)

public:
    static constexpr uint32_t kDefaultScrollBarTexture = 0xCB6DFB92u;
    enum eAxis : int32_t { kHorizontal = 0, kVertical = 1 };

    explicit ScrollPane(const Engine::String& _name);

    // Children go onto the content node, one step nearer the viewer, and widgets
    // are listed too.
    void AddChild(Engine::Node* _node) override;
    void RemoveChild(Engine::Node* _node) override;
    void RemoveAllChildren() override;
    bool InterceptsTouch(const Engine::Vec2& _start, const Engine::Vec2& _current) override;
    bool OnTouchBegin(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    void OnTouchMove(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    void OnTouchEnd(const Engine::Vec2& _touch, const Engine::Vec2& _local, bool _cancelled) override;
    bool Update() override;
    void Render() override;

    // Places the pane at (left, top); the view is the box from there.
    void SetViewRect(int32_t _left, int32_t _top, int32_t _right, int32_t _bottom);
    // Only 0 (horizontal) and 1 (vertical) are allowed.
    void SetAxis(int32_t _axis);
    void SetScrollBar(uint32_t _textureId);
    void UpdateContentBounds();
    void FitContent();
    void SetContentHeight(float _height);
    void SetContentWidth(float _width);
    void SetScrollBarLength(float _length);
    void SetScrollBarVisible(bool _visible);
    void SetScrollPosition(const Engine::Vec2& _position);
    void ScrollToNode(Engine::Node* _node, float _offset);
    void SetContentPosition(const Engine::Vec3& _position);
    void ResetScroll();
    bool IsPointInView(const Engine::Vec2& _world);
    // Picking finds nothing of the pane outside its view.
    bool PassesClipCheck(const Engine::Vec2& _point) override { return IsPointInView(_point); }
    void SetIndicator(Engine::Node* _indicator) { m_indicator = _indicator; }

    Engine::Node* GetContent() const { return m_content; }
    float GetViewWidth() const { return ViewWidth(); }
    float GetViewHeight() const { return ViewHeight(); }
    Image* GetScrollBar() const { return m_scrollBar; }
    float GetBarAlpha() const { return m_barAlpha; }
    bool IsDragging() const { return m_dragging; }
    bool IsSpringing() const { return m_springing[0] || m_springing[1]; }
    float GetContentOffset() const;

private:
    void UpdateScrollBar();
    void UpdateBarVisibility();
    void PlaceBarAtFarEdge();
    float ViewWidth() const { return float(m_viewRect[2] - m_viewRect[0]); }
    float ViewHeight() const { return float(m_viewRect[3] - m_viewRect[1]); }
    void RenderContent(const Engine::Vec2& _near, const Engine::Vec2& _far);

    Image* m_scrollBar = nullptr;
    Engine::Node* m_indicator = nullptr;
    Engine::Node* m_content = nullptr;
    float m_barAlpha = 0.0f;
    float m_overscroll = 0.3f;
    bool m_dragging = false;
    bool m_wasDragging = false;
    int32_t m_axis = kHorizontal;
    bool m_springing[2] = {false, false};
    Engine::Vec2 m_lastTouch{0.0f, 0.0f};
    Engine::Vec2 m_touchStart{0.0f, 0.0f};
    Engine::Vec2 m_velocity{0.0f, 0.0f};
    Engine::Vec2 m_contentSize{0.0f, 0.0f};
    float m_springAcceleration[2] = {0.0f, 0.0f};
    Engine::Vec3 m_startPosition{0.0f, 0.0f, 0.0f};
    Engine::Vec3 m_target{0.0f, 0.0f, 0.0f};
    int32_t m_viewRect[4] = {0, 0, 0, 0};
    Engine::Rect m_contentRect{0.0f, 0.0f, 0.0f, 0.0f};
    Engine::DrawCallQueue m_clipQueue;
};

} // namespace Kelvane::Fizzgrove
