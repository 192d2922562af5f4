#include "source/maphud/NewsScreen.h"

#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsFeedView.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(NewsScreen);

namespace {

// A copy runs: the callback may clear the screen's own.
void Run(const NewsScreen::Callback& _callback)
{
    const NewsScreen::Callback callback = _callback;
    if (!callback.IsEmpty())
        callback();
}

void ShowPauseFeed(bool _shown)
{
    using Engine::Adverts::AdManager;
    AdManager* adverts = AdManager::GetInstance();
    if (adverts == nullptr)
        return;
    if (_shown)
        adverts->ShowNewsFeed(AdHelper::eNewsFeedPause);
    else
        adverts->HideNewsFeed(AdHelper::eNewsFeedPause);
}

// Whether _point, in screen pixels, lies on the box _widget draws.
bool IsOn(Widget& _widget, const Engine::Vec2& _point)
{
    const Engine::Rect box = _widget.GetContentRect();
    const Engine::Mtx44& world = _widget.GetWorldTransform();
    const Engine::Vec2 first = world.TransformPoint(Engine::Vec2(box.minX, box.minY));
    const Engine::Vec2 second = world.TransformPoint(Engine::Vec2(box.maxX, box.maxY));
    return _point.x >= std::min(first.x, second.x) && _point.x <= std::max(first.x, second.x)
           && _point.y >= std::min(first.y, second.y) && _point.y <= std::max(first.y, second.y);
}

} // namespace

Widget* FindNewsFrameImage(Scene* _layout)
{
    Widget* frame = _layout != nullptr ? _layout->FindWidget("news_image", true) : nullptr;
    auto* dialog = dynamic_cast<Dialog*>(frame);
    Widget* inner = dialog != nullptr ? dialog->FindWidget("news_image", true) : nullptr;
    return inner != nullptr ? inner : frame;
}

bool GetNewsFrameRect(Scene* _layout, float (&_rect)[4])
{
    Widget* image = FindNewsFrameImage(_layout);
    if (image == nullptr)
        return false;
    _layout->InvalidateSubtreeTransforms();
    const Engine::Mtx44& world = image->GetWorldTransform();
    const Engine::Vec2 origin = world.TransformPoint(Engine::Vec2(0.0f, 0.0f));
    const Engine::Vec2 corner = world.TransformPoint(image->GetSize());
    const Engine::Vec2 half = (corner - origin) * 0.5f;
    _rect[0] = origin.x - half.x;
    _rect[1] = origin.y - half.y;
    _rect[2] = corner.x - half.x;
    _rect[3] = corner.y - half.y;
    return true;
}

NewsScreen::NewsScreen()
    : GUIScreen(kLayoutName, uint32_t(ScreenId::kEvent), 0)
{
}

void NewsScreen::ClearCallbacks()
{
    m_onShown = {};
    m_onClosed = {};
    m_onBack = {};
}

void NewsScreen::OnLayoutLoaded()
{
    // First, so that a shown callback that takes the closable mark away hides the button.
    Run(m_onShown);
    auto* popup = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget("PopUp")) : nullptr;
    if (popup == nullptr)
        return;
    m_backButton = dynamic_cast<Button*>(popup->FindWidget("back_button"));
    if (m_backButton != nullptr) {
        if (m_closable)
            m_backButton->m_clickSignal.Connect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
        else
            m_backButton->SetVisible(false);
    }
    // The button's caption is a label of the panel: left alone it promised a button that is not there.
    if (Widget* caption = popup->FindWidget("text_ok"))
        caption->SetVisible(m_closable);
    // The feed's own view draws in the frame the picture only marks.
    if (Widget* image = FindNewsFrameImage(GetLayout()))
        image->SetVisible(false);
    NewsFeedView::Attach(GetLayout(), {AdHelper::eNewsFeedPause});
    AddIntroAnimators("PopUp");
}

void NewsScreen::OnLayoutUnloaded()
{
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    m_backButton = nullptr;
    ClearCallbacks();
    m_closable = true;
    Hud::GetInstance().SetNewsPending(false);
    m_source = "unknown";
}

void NewsScreen::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    ShowPauseFeed(true);
}

void NewsScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    ShowPauseFeed(false);
    Run(m_onClosed);
}

void NewsScreen::OnBack(const Engine::String&)
{
    Run(m_onBack);
    if (m_closable)
        Hud::GetInstance().PopScreen(true);
}

bool NewsScreen::OnTouchBegin(const Engine::Vec2& _position)
{
    // The popup covers its opener's menu, whose buttons would be the way out of a popup
    // without a back button of its own.
    if (!m_closable) {
        Widget* panel = GetLayout() != nullptr ? GetLayout()->FindWidget("PopUp") : nullptr;
        if (panel != nullptr && !IsOn(*panel, _position))
            Run(m_onBack);
    }
    return GUIScreen::OnTouchBegin(_position);
}

} // namespace Kelvane::Fizzgrove
