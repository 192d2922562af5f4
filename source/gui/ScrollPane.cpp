/*
 * Scrolls a content node behind a fixed view rectangle along one axis. Children added to the pane
 * go into that content node, while the bar belongs to the pane itself. The touch handlers record
 * positions and speed; Update turns them into a new offset by dragging, springing back or
 * coasting, then places the bar and the content. The offset is 0 at the start of the content and
 * negative further in. Render draws through the pane's own clipped queue and leaves out children
 * beyond the view.
 */
#include "source/gui/ScrollPane.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Motion.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Image.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

using Engine::Node;
using Engine::Rect;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Coasting speed is multiplied by this on each Update, so 10 becomes 8.8 and then 7.744.
constexpr float kFriction = 0.88f;
// Times the overshoot, this gives the spring's acceleration value: 30 units past the edge give
// 0.3.
constexpr float kSpringFactor = 0.01f;
constexpr float kInterceptDistance = 15.0f;
// Taken off the bar's alpha per Update, so a full fade takes 29 of them.
constexpr float kBarFade = 0.035f;
// A bar step no larger than this counts as standing still, which lets the fade begin.
constexpr float kBarMoved = 0.05f;

// Axis 0 selects x and anything else y, so one piece of code serves both directions; the last
// overload returns a reference to write through.
float On(const Vec2& _v, int32_t _axis) { return _axis == 0 ? _v.x : _v.y; }
float On(const Vec3& _v, int32_t _axis) { return _axis == 0 ? _v.x : _v.y; }
float& On(Vec3& _v, int32_t _axis) { return _axis == 0 ? _v.x : _v.y; }

// A node without a transform counts as being at the origin.
Vec3 PositionOf(const Node* _node)
{
    const Engine::NodeTransform* transform = _node->GetTransform();
    return transform ? transform->GetPosition() : Vec3(0.0f, 0.0f, 0.0f);
}

Vec2 ExtentsSize(Node* _node)
{
    const Rect* rect = Engine::RectOf(_node->GetExtents());
    if (!rect)
        return Vec2(0.0f, 0.0f);
    return Vec2(rect->maxX - rect->minX, rect->maxY - rect->minY);
}

// Clamping has to come before the cast, since converting a float outside the int16_t range is
// undefined.
int16_t Clamp16(float _value)
{
    return int16_t(std::clamp(_value, -32768.0f, 32767.0f));
}

} // namespace

ScrollPane::ScrollPane(const Engine::String& _name) : Dialog(_name)
{
    m_content = new Node();
    m_content->SetPosition(Vec3(0.0f, 0.0f, 0.0f));
    // The call names Node:: because the pane's own AddChild would put the node inside m_content.
    Node::AddChildFirst(m_content);
    SetScrollBar(0);
}

void ScrollPane::AddChild(Node* _node)
{
    if (!_node)
        return;
    Vec3 position = PositionOf(_node);
    position.z += 1.0f;
    _node->SetPosition(position);
    m_content->AddChild(_node);
    // Widgets are also entered in the widget list; RemoveChild and RemoveAllChildren take them out
    // again, so tree and list stay in step.
    if (Engine::IsInstanceOf<Widget>(_node))
        ListWidget(static_cast<Widget*>(_node));
}

void ScrollPane::RemoveChild(Node* _node)
{
    // Holds a reference, because the content node may drop the last one while _node is still
    // needed below.
    Engine::SharedPtr<Node> keep(_node);
    m_content->RemoveChild(_node);
    if (Engine::IsInstanceOf<Widget>(_node))
        UnlistWidget(static_cast<Widget*>(_node));
}

void ScrollPane::RemoveAllChildren()
{
    m_content->RemoveAllChildren();
    UnlistAll();
}

bool ScrollPane::InterceptsTouch(const Vec2& _start, const Vec2& _current)
{
    // Movement across the scroll axis is ignored, and travel of exactly 15 is not yet enough to
    // take the touch over.
    return std::fabs(On(_current, m_axis) - On(_start, m_axis)) > kInterceptDistance;
}

bool ScrollPane::OnTouchBegin(const Vec2& /*_touch*/, const Vec2& _local)
{
    if (!IsActive() || IsSpringing())
        return false;
    m_dragging = true;
    m_touchStart = _local;
    m_lastTouch = _local;
    // The drag is worked out from this fixed start and the whole finger travel, so no rounding
    // builds up from move to move.
    m_startPosition = PositionOf(m_content);
    return true;
}

void ScrollPane::OnTouchMove(const Vec2& /*_touch*/, const Vec2& _local)
{
    // The speed is the distance of the latest move. It outlives the release, and Update then
    // coasts with it.
    m_velocity = _local - m_lastTouch;
    m_lastTouch = _local;
}

void ScrollPane::OnTouchEnd(const Vec2& /*_touch*/, const Vec2& /*_local*/, bool /*_cancelled*/)
{
    m_dragging = false;
}

float ScrollPane::GetContentOffset() const
{
    return On(PositionOf(m_content), m_axis);
}

bool ScrollPane::Update()
{
    if (!Dialog::Update())
        return false;
    const Vec3 position = PositionOf(m_content);
    // SetViewRect gives the content node the view box as its extents, so this is the view's size.
    // Taking the larger value below makes short content count as filling the view.
    const Vec2 viewSize = ExtentsSize(m_content);
    m_contentSize = Vec2(std::max(viewSize.x, m_contentRect.maxX - m_contentRect.minX),
                         std::max(viewSize.y, m_contentRect.maxY - m_contentRect.minY));
    const int32_t a = m_axis;
    const float p = On(position, a);
    const float view = On(viewSize, a);
    const float size = On(m_contentSize, a);
    m_target = position;
    if (m_dragging) {
        // With the content at -50 and a finger moved from 200 to 170, this gives -80.
        const float dragged = On(m_startPosition, a) + (On(m_lastTouch, a) - On(m_touchStart, a));
        // Positive when the content's end has been pulled inside the view. For view 400, size 1000
        // and dragged -650 the gap is 50, and the target becomes -600 - 50 * m_overscroll.
        const float gap = view - (dragged + size);
        if (dragged > 0.0f)
            On(m_target, a) = dragged * m_overscroll;
        else
            On(m_target, a) = gap > 0.0f ? view - size - gap * m_overscroll : dragged;
    } else {
        float velocity = a == 0 ? m_velocity.x : m_velocity.y;
        float& k = m_springAcceleration[a];
        if (p > 0.0f) {
            // The acceleration is fixed on the first Update past the edge and the coasting speed
            // dropped, so the pull does not weaken as the distance shrinks.
            if (!m_springing[a]) {
                k = p * kSpringFactor;
                velocity = 0.0f;
            }
            velocity += Engine::Math::GetApproachAcceleration(p, 0.0f, velocity, k);
            m_springing[a] = true;
        } else if (p + size < view) {
            // The same spring at the far edge, steering the content's end, p + size, towards the
            // end of the view.
            if (!m_springing[a]) {
                k = (view - (p + size)) * kSpringFactor;
                velocity = 0.0f;
            }
            velocity += Engine::Math::GetApproachAcceleration(p + size, view, velocity, k);
            m_springing[a] = true;
        } else if (m_springing[a]) {
            // Back within the limits after a spring: the speed is cleared so the content does not
            // coast on from the return.
            velocity = 0.0f;
            m_springing[a] = false;
        } else {
            velocity *= kFriction;
        }
        (a == 0 ? m_velocity.x : m_velocity.y) = velocity;
        // Speed is in units per Update, not per second; no frame time enters here.
        On(m_target, a) = p + velocity;
    }
    m_wasDragging = m_dragging;
    // The bar is placed from m_target, so this must follow the final value of the target.
    UpdateScrollBar();
    m_content->SetPosition(m_target);
    return true;
}

void ScrollPane::UpdateScrollBar()
{
    if (!m_scrollBar)
        return;
    const Vec3 before = PositionOf(m_scrollBar);
    Vec3 bar = before;
    const Rect barRect = m_scrollBar->GetContentRect();
    if (m_axis == kVertical) {
        const float view = ViewHeight();
        // Content exactly as long as the view has nowhere to scroll: the bar stays.
        if (view != 0.0f && view != m_contentSize.y) {
            // Maps the offset to 0..view. For view 400, content 1000 and target -300 the value is
            // 200; a bar 80 long then sits at 160, and at the far end at 320, flush with the edge.
            const float value = m_target.y * view / (view - m_contentSize.y);
            bar.y = value - (barRect.maxY - barRect.minY) * (value / view);
        }
    } else {
        const float view = ViewWidth();
        if (view != 0.0f && view != m_contentSize.x) {
            const float value = m_target.x * view / (view - m_contentSize.x);
            const float width = barRect.maxX - barRect.minX;
            // The clamp holds the bar inside the view during overscroll. The inner max keeps the
            // upper bound from falling below 0 when the bar is wider than the view.
            bar.x = std::clamp(value - width * (value / view), 0.0f, std::max(0.0f, view - width));
        }
    }
    m_scrollBar->SetPosition(bar);
    const bool moved = std::fabs(bar.x - before.x) > kBarMoved || std::fabs(bar.y - before.y) > kBarMoved;
    // Movement or a held finger shows the bar at once; otherwise it fades a step.
    m_barAlpha = moved || m_dragging ? 1.0f : std::max(0.0f, m_barAlpha - kBarFade);
    m_scrollBar->SetAlpha(m_barAlpha);
    if (m_indicator)
        m_indicator->SetAlpha(m_barAlpha);
}

void ScrollPane::SetViewRect(int32_t _left, int32_t _top, int32_t _right, int32_t _bottom)
{
    SetPosition(Vec2(float(_left), float(_top)));
    // The position carries the offset and the rectangle is kept local: (20, 100, 620, 900) puts
    // the pane at (20, 100) with a view of 600 x 800.
    m_viewRect[0] = 0;
    m_viewRect[1] = 0;
    m_viewRect[2] = _right - _left;
    m_viewRect[3] = _bottom - _top;
    const Rect box{0.0f, 0.0f, ViewWidth(), ViewHeight()};
    Node::SetExtents(box);
    m_content->SetExtents(box);
}

void ScrollPane::SetAxis(int32_t _axis)
{
    KELVANE_ASSERT(_axis == kHorizontal || _axis == kVertical, "source/gui/ScrollPane");
    m_axis = _axis;
}

void ScrollPane::SetScrollBar(uint32_t _textureId)
{
    // Node:: again, since the pane's own RemoveChild looks in the content node.
    if (m_scrollBar && m_scrollBar->GetParent())
        Node::RemoveChild(m_scrollBar);
    const uint32_t texture = _textureId != 0 ? _textureId : kDefaultScrollBarTexture;
    // The new bar starts at the origin with its texture's size, so a length or place given to the
    // old bar must be set again.
    m_scrollBar = new Image("scrollBarMid", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), texture, Vec2(0.0f, 0.0f), false,
                            false, true);
    const Rect region = m_scrollBar->GetContentRect();
    m_scrollBar->SetRect(Rect{0.0f, 0.0f, std::trunc(region.maxX - region.minX), std::trunc(region.maxY - region.minY)});
    Node::AddChild(m_scrollBar);
}

void ScrollPane::UpdateBarVisibility()
{
    // Content exactly as long as the view needs no scrolling, so the bar is hidden then too.
    const bool longer = m_axis == kVertical ? m_contentRect.maxY - m_contentRect.minY > ViewHeight()
                                            : m_contentRect.maxX - m_contentRect.minX > ViewWidth();
    SetScrollBarVisible(longer);
}

void ScrollPane::PlaceBarAtFarEdge()
{
    const Rect bar = m_scrollBar->GetContentRect();
    // A vertical bar goes along the right edge, a horizontal one along the bottom.
    if (m_axis == kVertical)
        m_scrollBar->SetPosition(Vec2(ViewWidth() - (bar.maxX - bar.minX), 0.0f));
    else
        m_scrollBar->SetPosition(Vec2(0.0f, ViewHeight() - (bar.maxY - bar.minY)));
}

void ScrollPane::UpdateContentBounds()
{
    // Stored first because the visibility test below reads it.
    m_contentRect = GetContentRect();
    UpdateBarVisibility();
    PlaceBarAtFarEdge();
}

// Takes the lowest bottom edge among the children as the content height, cut to whole units, and
// sizes the bar as view squared over height: view 400 and height 1000 give 160. Content shorter
// than the view would give a bar longer than the view, but the last step hides it.
void ScrollPane::FitContent()
{
    float height = 0.0f;
    for (Node* child = m_content->GetFirstChild(); child; child = child->GetNextSibling()) {
        const Rect* rect = Engine::RectOf(child->GetExtents());
        if (!rect)
            continue;
        const float bottom = PositionOf(child).y + rect->maxY;
        height = std::max(height, float(int32_t(bottom)));
    }
    const Rect content = GetContentRect();
    m_contentRect = Rect{content.minX, content.minY, content.maxX, content.minY + height};
    // Without content there is no length to give the bar.
    if (height > 0.0f)
        SetScrollBarLength(ViewHeight() * ViewHeight() / height);
    const Rect bar = m_scrollBar->GetContentRect();
    m_scrollBar->SetPosition(Vec2(ViewWidth() - (bar.maxX - bar.minX), 0.0f));
    UpdateBarVisibility();
}

// Takes the height from the caller instead of measuring the children. The bar's length stays as it
// was; SetScrollBarLength changes it.
void ScrollPane::SetContentHeight(float _height)
{
    const Rect content = GetContentRect();
    m_contentRect = Rect{content.minX, content.minY, content.maxX, content.minY + _height};
    UpdateBarVisibility();
    const Rect bar = m_scrollBar->GetContentRect();
    m_scrollBar->SetPosition(Vec2(ViewWidth() - (bar.maxX - bar.minX), 0.0f));
}

void ScrollPane::SetContentWidth(float _width)
{
    const Rect content = GetContentRect();
    m_contentRect = Rect{content.minX, content.minY, content.minX + _width, content.maxY};
    UpdateBarVisibility();
    const Rect bar = m_scrollBar->GetContentRect();
    m_scrollBar->SetPosition(Vec2(ViewWidth() - (bar.maxX - bar.minX), 0.0f));
}

void ScrollPane::SetScrollBarLength(float _length)
{
    const Rect bar = m_scrollBar->GetContentRect();
    m_scrollBar->SetRect(Rect{0.0f, 0.0f, std::trunc(bar.maxX - bar.minX), std::trunc(_length)});
}

void ScrollPane::SetScrollBarVisible(bool _visible)
{
    m_scrollBar->SetVisible(_visible);
    if (m_indicator)
        m_indicator->SetVisible(_visible);
}

void ScrollPane::SetScrollPosition(const Vec2& _position)
{
    // No limit is applied: a position past an edge is brought back by the spring in Update. During
    // a drag, the next Update works from the drag's start and replaces this value.
    m_target.x = _position.x;
    m_target.y = _position.y;
    const Vec3 current = PositionOf(m_content);
    if (current.x != _position.x || current.y != _position.y)
        m_content->SetPosition(Vec3(_position.x, _position.y, current.z));
}

void ScrollPane::ScrollToNode(Node* _node, float _offset)
{
    if (!_node) {
        SetScrollPosition(Vec2(0.0f, 0.0f));
        return;
    }
    // The furthest useful scroll. With content 1000, view 400 and _offset 0, a node at 250 gives
    // -250, while one at 700 stops at -600 so that no empty space shows below.
    const float limit = m_contentRect.maxY - m_contentRect.minY - ViewHeight();
    SetScrollPosition(Vec2(0.0f, _offset - std::min(PositionOf(_node).y, limit)));
}

void ScrollPane::SetContentPosition(const Vec3& _position)
{
    m_content->SetPosition(_position);
}

void ScrollPane::ResetScroll()
{
    Vec3 position = PositionOf(m_content);
    On(position, m_axis) = 0.0f;
    m_content->SetPosition(position);
    // Ending the drag matters, because Update would otherwise work the old offset out again from
    // the drag's start.
    m_dragging = false;
}

bool ScrollPane::IsPointInView(const Vec2& _world)
{
    Engine::Mtx44 inverse = GetWorldTransform();
    // A transform without an inverse, such as a scale of zero, has no local point to test, so the
    // answer is no.
    if (!inverse.Invert())
        return false;
    const Vec2 local = inverse.TransformPoint(_world);
    return float(m_viewRect[0]) <= local.x && local.x <= float(m_viewRect[2]) && float(m_viewRect[1]) <= local.y &&
           local.y <= float(m_viewRect[3]);
}

void ScrollPane::Render()
{
    if (!IsVisible())
        return;
    // Under a transform of no area (a popup scaled to nothing as it opens) nothing the pane
    // holds covers a pixel, though every row would pass the test for lying in view.
    const Engine::Mtx44& transform = GetWorldTransform();
    // The determinant of the matrix's two-by-two part, which is zero when either axis is scaled to
    // nothing.
    if (transform[0] * transform[5] - transform[1] * transform[4] == 0.0f)
        return;
    // A view rectangle still all zeros means none was set, and the clip stays at kNone.
    const bool clips = m_viewRect[2] != 0 || m_viewRect[3] != 0 || m_viewRect[0] != 0 || m_viewRect[1] != 0;
    Vec2 nearCorner(0.0f, 0.0f);
    Vec2 farCorner(0.0f, 0.0f);
    Engine::ClipRect clip{Engine::ClipRect::kNone, 0, 0, 0};
    if (clips) {
        const Engine::Mtx44& world = GetWorldTransform();
        // Two opposite corners define the clip, so it is an upright rectangle and fits a pane that
        // is not rotated.
        nearCorner = world.TransformPoint(Vec2(float(m_viewRect[0]), float(m_viewRect[1])));
        farCorner = world.TransformPoint(Vec2(float(m_viewRect[2]), float(m_viewRect[3])));
        clip = Engine::ClipRect{Clamp16(nearCorner.x), Clamp16(nearCorner.y), Clamp16(farCorner.x), Clamp16(farCorner.y)};
    }
    // What lies behind the pane is drawn first; the pane's own calls follow under its clip.
    Engine::DrawCallQueue* outer = Engine::DrawCallQueue::GetCurrent();
    if (outer)
        outer->Flush();
    m_clipQueue.SetClipRect(clip);
    // No return may come between here and the switch back, or later drawing would go into this
    // pane's queue.
    Engine::DrawCallQueue::SetCurrent(&m_clipQueue);
    RenderContent(nearCorner, farCorner);
    if (m_indicator)
        m_indicator->Render();
    // Drawn after the content, so the bar lies on top of it.
    m_scrollBar->Render();
    Engine::DrawCallQueue::SetCurrent(outer);
    m_clipQueue.Flush();
}

void ScrollPane::RenderContent(const Vec2& _near, const Vec2& _far)
{
    const int32_t a = m_axis;
    for (Node* child = m_content->GetFirstChild(); child; child = child->GetNextSibling()) {
        const Rect* box = Engine::RectOf(child->GetExtents());
        // A child without rectangular extents cannot be tested against the view and is not drawn.
        if (!box)
            continue;
        const Rect& rect = *box;
        const Engine::Mtx44& world = child->GetWorldTransform();
        // Scale and shift along the scroll axis are read straight from the matrix: a row from 0 to
        // 80 with scale 2 and shift 100 covers 100 to 260.
        const float s = world[a == 0 ? 0 : 5];
        const float t = world[a == 0 ? 3 : 7];
        const float min = a == 0 ? rect.minX : rect.minY;
        const float max = a == 0 ? rect.maxX : rect.maxY;
        const float start = min * s + t;
        const float end = t + s * (max - min);
        // A child that just touches an edge still counts as in view. One beyond it is told through
        // OnNotify instead of being drawn.
        if (start > On(_far, a) || end < On(_near, a)) {
            child->OnNotify(this);
            continue;
        }
        if (child->IsVisible())
            child->Render();
    }
}

} // namespace Kelvane::Fizzgrove
