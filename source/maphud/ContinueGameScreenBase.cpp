/*
 * Fills in the screen that offers to continue a level, either for gold or for watching a video.
 * When the layout loads, the objective is read from the running game, an offer is chosen through
 * PlayOnOffers, and the boost image, amount, buttons and video panel are set from that offer.
 * Derived screens add their own parts through the variant hooks. m_offer and m_objectiveType are
 * shared by these steps, so they are set before the widgets that depend on them. Unloading drops
 * the offer and the animations, and the next showing starts afresh.
 */
#include "source/maphud/ContinueGameScreenBase.h"

#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/LevelObjectiveText.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/sales/PlayOnOffers.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Picture ids of one boost: one for a continue that adds bubbles, one for a continue that adds
// seconds.
struct BoostImages {
    int32_t boost;
    uint32_t bubbles;
    uint32_t seconds;
};

constexpr BoostImages kBoostImages[] = {
    {0, 0x405AD51D, 0x44D34C55},
    {5, 0x988DC5E9, 0xA018D4BD},
    {6, 0x9FE5EDB4, 0x89F293E0},
    {7, 0xC818FF40, 0x3B3EB614},
};

// The characters and props acting out each objective over "image_top".
struct ObjectiveAnimation {
    int32_t objective;
    const char* skeleton;
    const char* skin;
    int32_t animation;
    // Measured from the image's position, with y subtracted: an offset of -30 adds 30 to the
    // group's y.
    Engine::Vec2 offset;
    float scale;
    // Goes to the skeleton as it is added, while scale is set on the group round it; the Piggy
    // rows use 0.18 and 0.9.
    float skeletonScale;
};

// Rows with the same objective are shown together and added to the scene in table order, so their
// order here matters.
constexpr ObjectiveAnimation kObjectiveAnimations[] = {
    {0, "Quilla/Quilla", nullptr, 0, {0.0f, -30.0f}, 0.85f, 1.0f},
    {0, "ObjectiveClear/Firefly", nullptr, 0, {75.0f, 60.0f}, 0.28f, 1.0f},
    {1, "Thudo/Thudo", "Thudo", 0, {-35.0f, -80.0f}, 0.65f, 1.0f},
    {1, "ObjectiveTimed/Timer", nullptr, 0, {70.0f, 45.0f}, 0.18f, 1.0f},
    {2, "BundledPig/Piggy", "piggy_default", 0, {0.0f, 0.0f}, 0.9f, 0.18f},
    {3, "Karro/Karro", "Karro_Default", 1, {-20.0f, -10.0f}, 0.82f, 1.0f},
    {3, "ObjectiveClear/Firefly", nullptr, 0, {75.0f, 60.0f}, 0.28f, 1.0f},
    {4, "ObjectiveRescue/Peeplet_Play_On", nullptr, 0, {0.0f, -50.0f}, 0.5f, 1.0f},
    {5, "BundledPig/Piggy", "piggy_pilot", 0, {0.0f, 0.0f}, 0.9f, 0.18f},
};
// Played until the screen goes.
constexpr int kEndlessPlays = 2147483647;

// Accepts null, so callers can pass the result of a search straight in.
void Hide(Widget* _widget)
{
    if (_widget != nullptr)
        _widget->SetVisible(false);
}

// Null, or a widget that is not a TextLabel, fails the cast and nothing happens.
void SetLabel(Widget* _label, const Engine::String& _text)
{
    if (auto* label = dynamic_cast<TextLabel*>(_label))
        label->SetText(_text, false);
}

} // namespace

// 1 picks the win streak layout, any other value the plain one. Find writes m_layoutName in its
// log lines, so both expressions must make the same choice.
ContinueGameScreenBase::ContinueGameScreenBase(int32_t _layout)
    : GUIScreen(_layout == 1 ? kWinStreakLayoutName : kLayoutName, ScreenId::kContinueOffer, 0),
      m_layoutName(_layout == 1 ? kWinStreakLayoutName : kLayoutName)
{
}

// Returns 0 for a boost that is not in the table, and ShowOfferBoostImage then leaves the picture
// as it is. Boost 5 gives 0xA018D4BD for seconds and 0x988DC5E9 for bubbles.
uint32_t ContinueGameScreenBase::GetBoostImage(int32_t _boost, bool _seconds)
{
    for (const BoostImages& images : kBoostImages)
        if (images.boost == _boost)
            return _seconds ? images.seconds : images.bubbles;
    return 0;
}

// Searches inside one named dialog of the layout. The result is null when the layout, the dialog
// or the widget is missing, and with _required set these three cases write the same log line.
Widget* ContinueGameScreenBase::Find(const char* _dialog, const char* _name, bool _required) const
{
    Scene* layout = GetLayout();
    auto* dialog = layout != nullptr ? dynamic_cast<Dialog*>(layout->FindWidget(_dialog)) : nullptr;
    Widget* widget = dialog != nullptr ? dialog->FindWidget(_name) : nullptr;
    if (widget == nullptr && _required)
        Engine::LogError((std::string(m_layoutName) + ": no \"" + _name + "\" in \"" + _dialog + "\"").c_str());
    return widget;
}

// Chooses on first use, so the offer can be asked for before the layout is loaded. Loading the
// layout chooses again and replaces it.
PlayOnOffer* ContinueGameScreenBase::GetOffer()
{
    if (m_offer.Get() == nullptr)
        ChooseForLevel();
    return m_offer.Get();
}

// Chooses without touching a widget, so it works with no layout. Without a game the objective type
// falls back to 0.
void ContinueGameScreenBase::ChooseForLevel()
{
    m_objectiveType = s_game != nullptr ? s_game->GetObjectiveType() : 0;
    ChooseOffer();
}

// ChooseOffer comes before the boost image, amount, offer buttons and video limit because those
// four read m_offer without a null check. The variant panels are set up after them, so a derived
// screen can change what was set or hidden here.
void ContinueGameScreenBase::OnLayoutLoaded()
{
    m_objectiveType = s_game != nullptr ? s_game->GetObjectiveType() : 0;
    if (Scene* layout = GetLayout())
        for (const char* name : {"gb_background", "gb_main", "win_streak"})
            Hide(layout->FindWidget(name));
    ShowObjective();
    ChooseOffer();
    ShowOfferBoostImage();
    ShowOfferAmount();
    SetUpOfferButtons();
    SetUpEndGameButton();
    SetUpVideoLimit();
    if (Scene* layout = GetLayout())
        Hide(layout->FindWidget("bonus_bubbles_dialog"));
    SetUpVariantPanels();
    if (Scene* layout = GetLayout()) {
        // Done after SetUpVariantPanels, so it stays hidden whatever the variant did.
        Hide(dynamic_cast<Widget*>(layout->FindDescendant("win_Streak")));
        // Shown without a transition, the screen is placed once: the widgets' cached world
        // places must follow it, or a button without its own animation draws where the
        // layout stood before.
        layout->InvalidateSubtreeTransforms();
    }
}

void ContinueGameScreenBase::OnLayoutUnloaded()
{
    // The next showing chooses again: the price can differ from one continue to the next.
    m_offer = nullptr;
    // AddObjectiveAnimations reports success when the list is not empty, so groups left from this
    // showing would suppress the icon next time even if no skeleton loaded.
    RemoveObjectiveAnimations();
    OnVariantUnloaded();
}

void ContinueGameScreenBase::UpdateScreen(uint32_t _frameTime)
{
    UpdateVariant(_frameTime);
}

void ContinueGameScreenBase::ChooseOffer()
{
    // A video is offered only when one can be shown: else the player could only end the game.
    const bool video = s_game != nullptr && s_game->IsRewardedVideoAvailable();
    PlayOnOffers& offers = PlayOnOffers::GetInstance();
    m_offer = IsTimeContinue() ? offers.GetTimeOffer(video) : offers.GetBubbleOffer(video);
}

void ContinueGameScreenBase::ShowObjective()
{
    SetLabel(Find("options", "text_top"), LevelObjectiveText::GetTitleForContinue(m_objectiveType));
    Widget* count = Find("options", "text_objective_count");
    // A continue for more time has no count to show. Otherwise the label reads, for example, 3/10;
    // without a game it reads 0/0.
    if (IsTimeContinue()) {
        Hide(count);
    } else if (count != nullptr) {
        const int32_t progress = s_game != nullptr ? s_game->GetObjectiveProgress() : 0;
        const int32_t target = s_game != nullptr ? s_game->GetObjectiveTarget() : 0;
        count->SetVisible(true);
        SetLabel(count, (std::to_string(progress) + "/" + std::to_string(target)).c_str());
    }
    auto* image = dynamic_cast<Image*>(Find("options", "image_top"));
    if (image == nullptr)
        return;
    // The objective acted out where its skeletons load; else its icon, or none.
    if (ActsOutObjective() && AddObjectiveAnimations(*image)) {
        // The image has given the animations their place and is hidden, so the icon does not show
        // among them.
        image->SetVisible(false);
    } else {
        const uint32_t icon = LevelObjectiveText::GetObjectiveIcon(m_objectiveType);
        image->SetVisible(icon != 0);
        if (icon != 0)
            image->SetTexture(icon, false);
    }
    // The title stays drawn above the animations.
    if (Widget* title = Find("options", "text_top", false); title != nullptr && title->GetParent() != nullptr) {
        Engine::Node* options = title->GetParent();
        // Taking the title from its parent may drop the last reference to it, so keep holds it
        // until it is added back, now as the last child.
        const Engine::SharedPtr<Widget> keep(title);
        title->RemoveFromParent();
        options->AddChild(title);
    }
}

// Adds a group beside _image for each table row of the current objective whose skeleton loads. One
// loaded skeleton is enough for true, so a single missing one does not bring the icon back.
bool ContinueGameScreenBase::AddObjectiveAnimations(Widget& _image)
{
    Engine::Node* parent = _image.GetParent();
    if (parent == nullptr)
        return false;
    const Engine::NodeTransform* transform = _image.GetTransform();
    const Engine::Vec3 at = transform != nullptr ? transform->GetPosition() : Engine::Vec3(0.0f, 0.0f, 0.0f);
    for (const ObjectiveAnimation& row : kObjectiveAnimations) {
        if (row.objective != m_objectiveType)
            continue;
        Engine::SharedPtr<Engine::SpineGroup> group(new Engine::SpineGroup());
        group->AddSkeleton(row.skeleton, row.skeleton, Engine::Vec2(0.0f, 0.0f), row.skin, row.skeletonScale);
        // The skeleton's path was also given as its name, so the same string finds it here.
        Engine::SpineObject* skeleton = group->GetSkeleton(row.skeleton);
        if (skeleton == nullptr || !skeleton->IsLoaded()) {
            Engine::LogError((std::string("continue offer: the objective skeleton ") + row.skeleton
                              + " is not loaded; it is left out").c_str());
            continue;
        }
        // With an index past the last animation the skeleton is still shown but does not move.
        // Karro's index 1 needs at least two animations.
        if (row.animation < skeleton->GetAnimationCount())
            skeleton->PlayAnimation(row.animation, kEndlessPlays, {});
        group->SetVisible(true);
        group->SetPosition(Engine::Vec2(at.x + row.offset.x, at.y - row.offset.y));
        group->SetScale(row.scale);
        // The group goes under the image's parent, not the image, because ShowObjective hides the
        // image afterwards.
        parent->AddChild(group.Get());
        m_objectiveAnimations.push_back(group);
    }
    return !m_objectiveAnimations.empty();
}

void ContinueGameScreenBase::RemoveObjectiveAnimations()
{
    for (const Engine::SharedPtr<Engine::SpineGroup>& group : m_objectiveAnimations)
        group->RemoveFromParent();
    m_objectiveAnimations.clear();
}

// The boost picture belongs to the gold offer. For a video the two_items panel is hidden and its
// picture left alone.
void ContinueGameScreenBase::ShowOfferBoostImage()
{
    Widget* items = GetLayout() != nullptr ? GetLayout()->FindWidget("two_items") : nullptr;
    if (items != nullptr)
        items->SetVisible(m_offer->m_costsGold);
    if (!m_offer->m_costsGold)
        return;
    const uint32_t texture = GetBoostImage(m_offer->m_boost, IsTimeContinue());
    if (auto* image = dynamic_cast<Image*>(Find("two_items", "image_boost")); image != nullptr && texture != 0)
        image->SetTexture(texture, false);
}

void ContinueGameScreenBase::ShowOfferAmount()
{
    // A bonus of 5 reads +5. The text is also set for a video offer, though two_items is hidden
    // then.
    SetLabel(Find("two_items", "text_amount"), ("+" + std::to_string(m_offer->m_bonus)).c_str());
}

void ContinueGameScreenBase::SetUpOfferButtons()
{
    auto* buy = dynamic_cast<Button*>(Find("options", "button_buy_boost"));
    auto* video = dynamic_cast<Button*>(Find("watch_ad", "button_video_play_on"));
    Widget* cost = Find("options", "text_cost");
    // With either button missing, neither is connected, shown or hidden.
    if (buy == nullptr || video == nullptr)
        return;
    // Both handlers come off before one is connected. This leaves the button that is not offered
    // without a handler, and setting up the same buttons again does not add a second connection.
    buy->m_clickSignal.Disconnect({this, &ContinueGameScreenBase::OnBuyClicked});
    video->m_clickSignal.Disconnect({this, &ContinueGameScreenBase::OnWatchClicked});
    buy->SetVisible(m_offer->m_costsGold);
    if (cost != nullptr)
        cost->SetVisible(m_offer->m_costsGold);
    video->SetVisible(!m_offer->m_costsGold);
    Button* offered = m_offer->m_costsGold ? buy : video;
    SetLabel(Find("watch_ad", "text_watch", false), Engine::Localization::GetText("Watch video"));
    if (m_offer->m_costsGold) {
        buy->m_clickSignal.Connect({this, &ContinueGameScreenBase::OnBuyClicked});
        // The price names its currency.
        SetLabel(cost, Engine::Localization::GetText("%s Gold", Engine::String::FromInt(m_offer->m_cost)));
    } else {
        video->m_clickSignal.Connect({this, &ContinueGameScreenBase::OnWatchClicked});
        // The offered video is reported to the ads service as available.
        using Crosslane_Legacy::Hivelet::HiveletAdsService;
        // The ads service may not be registered; the event is then skipped and the button still
        // works.
        if (auto* ads = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletAdsService>())
            ads->TrackEvent(AdHelper::GetPlacementName(m_offer->m_adPlacement).CStr(),
                            HiveletAdsService::kTrackPlacementAvailable);
    }
    // The pulse goes to the button just made visible, as the other one is hidden.
    Hud::AttachSquashPulse(offered, kSquashPauseMs);
}

// Prefers button_meta_end_game and looks for it without logging, since a layout may do without it.
// button_end_game is the required fallback, so a log line appears when neither is found.
void ContinueGameScreenBase::SetUpEndGameButton()
{
    auto* end = dynamic_cast<Button*>(Find("options", "button_meta_end_game", false));
    if (end == nullptr)
        end = dynamic_cast<Button*>(Find("options", "button_end_game"));
    if (end == nullptr)
        return;
    SetLabel(Find("options", "text_end_game", false), Engine::Localization::GetText("No thanks"));
    end->m_clickSignal.Disconnect({this, &ContinueGameScreenBase::OnEndClicked});
    end->m_clickSignal.Connect({this, &ContinueGameScreenBase::OnEndClicked});
}

// watch_ad holds the video button as well as the limit text, so hiding the panel for a gold offer
// takes both away. With a limit of 3 the untranslated text reads 3 per day.
void ContinueGameScreenBase::SetUpVideoLimit()
{
    Widget* panel = GetLayout() != nullptr ? GetLayout()->FindWidget("watch_ad") : nullptr;
    if (panel == nullptr)
        return;
    panel->SetVisible(!m_offer->m_costsGold);
    if (!m_offer->m_costsGold)
        SetLabel(Find("watch_ad", "text_limit"),
                 Engine::Localization::GetText("%s per day.",
                                               Engine::String::FromInt(PlayOnOffers::GetInstance().GetVideoOfferDailyLimit())));
}

} // namespace Kelvane::Fizzgrove
