/*
 * Builds and runs one event reward popup in three parts. The model finds the layout's widgets and
 * takes a pending reward off the player, the view fills picture and text from what the model
 * stored, and the controller runs the fireworks and closes the popup on okay. The model has to be
 * initialised first, because the other two read its pointers and lists without checking them. Slot
 * creation, reward collection and drawing are separate virtual steps, so a reward kind can replace
 * one and keep the rest.
 */
#include "source/screens/EventReward/EventRewardScreenMVC.h"

#include "engine/Core/Log.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/effects/FireworkDialogLayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"

#include <cstdio>

namespace Kelvane::Fizzgrove {

namespace {

// Every kind's widget: the view hides them all before showing its own.
constexpr const char* kRewardKindWidgets[] = {
    "super_rainbow", "super_fireball_event", "collect_the_eggs", "collect_the_eggs_summer", "collect_the_candy",
    "level_blast", "wanted_pigs", "infinite_level", "challenge_tower", "guest_stars", "collect_the_eggs_LNY",
    "collect_the_eggs_st_patricks", "win_streak", "HappyHour"};

} // namespace

void ShowRegion(Image* _image, uint32_t _textureId, bool _resize)
{
    if (_image == nullptr)
        return;
    const Engine::AssetManager* assets = Engine::TextureDrawer::GetAssetManager();
    // SetTexture is reached only with an id that resolves to a TextureRegion; a missing asset
    // manager is treated like a missing picture.
    if (assets == nullptr || !Engine::IsInstanceOf<Engine::TextureRegion>(assets->GetAsset(_textureId))) {
        char text[96];
        std::snprintf(text, sizeof(text), "Event screen: picture 0x%08X is not loaded; \"%s\" is hidden", _textureId,
                      _image->GetName().CStr());
        Engine::LogError(text);
        _image->SetVisible(false);
        return;
    }
    _image->SetTexture(_textureId, _resize);
}

Widget* FindWidgetIn(Widget* _in, const char* _name)
{
    return _in != nullptr ? dynamic_cast<Widget*>(_in->FindDescendant(_name)) : nullptr;
}

EventRewardScreenModel::EventRewardScreenModel(const Engine::String& _kindKey)
    : m_fireworks(std::make_unique<FireworkDialogLayer>()), m_kindKey(_kindKey)
{
}

EventRewardScreenModel::~EventRewardScreenModel() = default;

void EventRewardScreenModel::Initialise(Dialog* _root)
{
    m_root = _root;
    m_main = FindWidgetAs<Dialog>(m_root, "main");
    m_buttonOkay = FindWidgetAs<Button>(m_main, "button_okay");
    FindKindWidget();
    // Last child of the root, so the fireworks draw over the dialog.
    m_fireworksNode = FindWidgetIn(m_root, "fireworks_layer");
    // RemoveWidget goes by name on the root, so only a direct child is moved; a layer nested
    // deeper stays where it is.
    if (m_fireworksNode != nullptr && m_fireworksNode->GetParent() == m_root) {
        // Holds a reference across the removal, so the node survives until it is added back.
        const Engine::SharedPtr<Widget> keep(m_fireworksNode);
        m_root->RemoveWidget(m_fireworksNode->GetName());
        m_root->AddWidget(m_fireworksNode);
    }
    // Needs m_main, since the slot widgets are looked up under it.
    CreateRewardSlots();
    CollectRewards();
}

void EventRewardScreenModel::CreateRewardSlots()
{
    // The slot is added even when its widgets are missing; the view checks each pointer before
    // use.
    m_rewardSlots.push_back({FindWidgetAs<Image>(m_main, "image_reward"), nullptr,
                             FindWidgetAs<TextLabel>(m_main, "text_reward_text")});
}

void EventRewardScreenModel::CollectRewards()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // m_rewards then stays empty, and the view leaves picture and text as the layout has them.
    if (player == nullptr || !player->HasPendingEventRewards())
        return;
    const PendingEventReward reward = player->PopPendingEventReward();
    m_rewards.push_back({reward.rewardName, reward.amount, reward.extra});
}

void EventRewardScreenModel::FindKindWidget()
{
    if (!m_kindKey.IsEmpty())
        m_kindWidget = FindWidgetIn(m_root, m_kindKey.CStr());
}

void EventRewardScreenView::Initialise(EventRewardScreenModel* _model)
{
    m_model = _model;
    // Hiding comes first: the kind's own widget can be in this list, and the other order would
    // hide it again.
    for (const char* name : kRewardKindWidgets)
        if (Widget* widget = m_model->m_root->FindWidget(name))
            widget->SetVisible(false);
    if (m_model->m_kindWidget != nullptr)
        m_model->m_kindWidget->SetVisible(true);
    ShowRewardImages();
    SetRewardText();
}

void EventRewardScreenView::ShowRewardImages()
{
    if (m_model->m_rewards.empty() || m_model->m_rewardSlots.empty())
        return;
    // Only the first reward and the first slot are used; a kind with more of them has to draw the
    // others itself.
    const ShownReward& reward = m_model->m_rewards.front();
    if (Image* image = m_model->m_rewardSlots.front().image) {
        ShowRegion(image, RewardUtils::GetRewardIconId(reward.rewardName), true);
        image->SetScale(reward.rewardName == "guestBirdTicket" ? 1.0f : 2.0f);
    }
}

void EventRewardScreenView::SetRewardText()
{
    if (m_model->m_rewards.empty() || m_model->m_rewardSlots.empty())
        return;
    const ShownReward& reward = m_model->m_rewards.front();
    if (TextLabel* text = m_model->m_rewardSlots.front().text)
        text->SetText(RewardUtils::GetRewardUIData(reward.rewardName, uint32_t(reward.amount)).m_text, true);
}

EventRewardScreenController::~EventRewardScreenController()
{
    // The button pointers are borrowed, so the controller must be deleted while the layout's
    // buttons still exist.
    for (Button* button : m_listened)
        button->m_clickSignal.Disconnect({this, &EventRewardScreenController::OnOkay});
}

void EventRewardScreenController::Initialise(EventRewardScreenModel* _model, EventRewardScreenView* _view)
{
    m_model = _model;
    m_view = _view;
    if (m_model->m_fireworksNode != nullptr)
        m_model->m_fireworks->Start(m_model->m_fireworksNode);
    Listen(m_model->m_buttonOkay);
}

void EventRewardScreenController::Listen(Button* _button)
{
    if (_button == nullptr)
        return;
    _button->m_clickSignal.Connect({this, &EventRewardScreenController::OnOkay});
    // Remembered so that the destructor can undo this connection.
    m_listened.push_back(_button);
}

void EventRewardScreenController::OnUpdate(uint32_t /*_elapsedMs*/)
{
    m_model->m_fireworks->Update();
}

void EventRewardScreenController::Shutdown()
{
    // The model is null until Initialise has run, so an early shutdown does nothing.
    if (m_model != nullptr)
        m_model->m_fireworks->Clear();
}

void EventRewardScreenController::OnOkay(const Engine::String& /*_buttonName*/)
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
