/*
 * Runs the popup of a closed gate: a countdown, a gold price, three helper slots and a button that
 * opens the gate. Bind finds the widgets, connects the buttons and fills in the state, and Unbind
 * reverses it; both run on layout load and unload and when SetGate swaps the gate of a shown
 * popup. UpdateScreen then refreshes the clock from the current time, and the first refresh after
 * the wait ends switches the popup to its confirm dialog. Payment and the confirm button both end
 * in ConfirmUnlock, which changes the progress, saves it and opens the new-area popup. The widget
 * and progress pointers are valid only between Bind and Unbind.
 */
#include "source/screens/Map/GateScreen.h"

#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Localization/Localization.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/InLevelPurchase.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/GateUnlockRule.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/screens/ConnectionScreens/ConnectionNeededScreen.h"
#include "source/screens/Map/AreaUnlockedScreen.h"
#include "source/screens/MessagingScreen/MessagingFriendsList.h"
#include "source/state/ConnectionManager.h"
#include "source/state/SocialPictureUrl.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(GateScreen);

namespace {

constexpr int32_t kGateMap = 1;
constexpr uint32_t kSecondsPerDay = 86400;
constexpr const char* kFriendSlots[] = {"friend_one", "friend_two", "friend_three"};
// The popup's fixed texts: {dialog, label, text key}.
constexpr const char* kGateTexts[][3] = {{"content", "text_wait", "Opens in"},
                                         {"buy_with_gold", "text_buy", "Open for"},
                                         {"ask_friends", "text_ask_friends", "Ask friends"},
                                         {"confirm", "text_unlock", "Open the gate"}};

// The gate of the player's area, else the first gate of the map; null when the map has none.
std::shared_ptr<MapGate> PlayerAreaGate()
{
    ProgressLogic& logic = ProgressLogic::GetInstance();
    const MapStreamModel& model = logic.GetStreamModel();
    if (TQNPlayer* player = logic.GetPlayer()) {
        const AreaTileInfo* area = model.FindAreaTile(uint32_t(player->GetWorldProgress().GetPosition().areaId));
        // An area without a gate is no dead end: the search below still offers the first gate
        // found on the map.
        if (area != nullptr && area->gate)
            return area->gate;
    }
    for (const auto& [id, area] : model.GetAreas()) {
        if (area->gate)
            return area->gate;
    }
    return nullptr;
}

Button* FindButton(Dialog* _dialog, const char* _name)
{
    return _dialog != nullptr ? dynamic_cast<Button*>(_dialog->FindWidget(_name)) : nullptr;
}

} // namespace

GateScreen::GateScreen() : GUIScreen(kLayoutName, ScreenId::kReward, 0) {}

void GateScreen::SetGate(std::shared_ptr<MapGate> _gate)
{
    m_gate = std::move(_gate);
    // Shown already: the popup shows the new gate at once.
    if (IsLayoutBound()) {
        // The old click connections and friend pictures go first, otherwise Bind would connect the
        // buttons a second time and lay new pictures over the old ones.
        Unbind();
        Bind();
    }
}

void GateScreen::OnLayoutLoaded()
{
    Bind();
}

void GateScreen::OnLayoutUnloaded()
{
    Unbind();
}

// Fills the popup from m_gate and the player's progress. It stops early without a layout, and
// undoes its partial work when a required widget is missing. A missing gate or missing progress
// does not stop it: the popup then shows a price of 0 or empty helper slots.
void GateScreen::Bind()
{
    Scene* root = GetLayout();
    if (root == nullptr)
        return;
    m_progressLogic = &ProgressLogic::GetInstance();
    if (!m_gate)
        m_gate = PlayerAreaGate();
    TQNPlayer* player = m_progressLogic->GetPlayer();
    MapProgress* map = player != nullptr ? player->GetWorldProgress().GetMapProgress(kGateMap) : nullptr;
    AreaProgress* area = map != nullptr && m_gate ? map->GetAreaProgress(m_gate->areaId) : nullptr;
    // Points into the player's own progress rather than at a copy, so what BuyWithGold and
    // ConfirmUnlock write here is what SavePlayer stores. When it is null, the countdown, the
    // purchase and the unlocking all return without doing anything.
    m_gateProgress = area != nullptr ? &area->gate : nullptr;

    auto* content = dynamic_cast<Dialog*>(root->FindWidget("content"));
    m_goldDialog = dynamic_cast<Dialog*>(root->FindWidget("buy_with_gold"));
    m_askFriendsDialog = dynamic_cast<Dialog*>(root->FindWidget("ask_friends"));
    m_confirmDialog = dynamic_cast<Dialog*>(root->FindWidget("confirm"));
    m_closeButton = FindButton(content, "button_close");
    m_unlockConfirm = FindButton(m_confirmDialog, "unlock_confirm");
    m_goldButton = FindButton(m_goldDialog, "button_buy_with_gold");
    m_askFriendsButton = FindButton(m_askFriendsDialog, "button_ask_friends");
    // FindButton gives null for a null dialog, so passing this test also proves that the gold,
    // friends and confirm dialogs exist. The code below uses them without further checks.
    if (content == nullptr || m_closeButton == nullptr || m_unlockConfirm == nullptr || m_goldButton == nullptr
        || m_askFriendsButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": a dialog or button of the gate popup is missing").c_str());
        Unbind();
        return;
    }
    m_closeButton->m_clickSignal.Connect({this, &GateScreen::OnBack});
    m_unlockConfirm->m_clickSignal.Connect({this, &GateScreen::ConfirmUnlock});
    m_goldButton->m_clickSignal.Connect({this, &GateScreen::BuyWithGold});
    if (GameHelper::AreSocialFeaturesAvailable())
        m_askFriendsButton->m_clickSignal.Connect({this, &GateScreen::AskFriends});
    m_askFriendsDialog->SetVisible(GameHelper::AreSocialFeaturesAvailable());

    for (const auto& [dialog, label, key] : kGateTexts) {
        if (auto* holder = dynamic_cast<Dialog*>(root->FindWidget(dialog)))
            holder->SetLabelText(label, Engine::Localization::GetText(key));
    }
    m_goldLabel = dynamic_cast<TextLabel*>(m_goldDialog->FindWidget("label_currency"));
    if (m_goldLabel != nullptr)
        m_goldLabel->SetText(GameHelper::FormatNumberWithCommas(m_gate ? m_gate->goldPrice : 0), false);
    const Engine::String* helpers[] = {nullptr, nullptr, nullptr};
    if (m_gateProgress != nullptr) {
        helpers[0] = &m_gateProgress->fbIdOne;
        helpers[1] = &m_gateProgress->fbIdTwo;
        helpers[2] = &m_gateProgress->fbIdThree;
    }
    for (size_t slot = 0; slot < 3; ++slot) {
        auto* friendSlot = dynamic_cast<Dialog*>(root->FindWidget(kFriendSlots[slot]));
        // A slot counts as helped when an id is stored in it. The tick follows this flag in both
        // directions, so a slot emptied since the last Bind loses its tick.
        const bool helped = helpers[slot] != nullptr && !helpers[slot]->IsEmpty();
        if (Widget* check = friendSlot != nullptr ? friendSlot->FindWidget("icon_check") : nullptr)
            check->SetVisible(helped);
        if (Widget* placeholder = friendSlot != nullptr && helped ? friendSlot->FindWidget("player_avatar") : nullptr)
            ShowFriendPicture(m_friendPictures[slot], *placeholder, *helpers[slot]);
    }
    const char* timeNames[] = {"label_days", "label_hours", "label_minutes"};
    for (size_t i = 0; i < m_timeLabels.size(); ++i)
        m_timeLabels[i] = dynamic_cast<TextLabel*>(content->FindWidget(timeNames[i]));
    m_colons = {content->FindWidget("left_colon"), content->FindWidget("right_colon")};
    Hud::AttachSquashPulse(m_goldButton, kGoldPulseMs);

    // The starting view is set before the rule is checked, because ShowConfirm below reverses
    // exactly these two settings.
    m_confirmDialog->SetVisible(false);
    m_goldDialog->SetVisible(true);
    // Worked out anew for each Bind, since Unbind leaves the previous gate's value standing. It
    // must be set before ShowTimes, which reads it to choose between the countdown and zeros.
    m_unlockable = m_gate && m_gateProgress != nullptr && GateUnlockRule::IsMet(*m_gate, *m_gateProgress);
    if (m_unlockable)
        ShowConfirm();
    // Fills the labels now, so they do not show the layout's own text until the first
    // UpdateScreen.
    ShowTimes(uint32_t(Engine::Time::Now()));
}

GateScreen::~GateScreen()
{
    ReleaseFriendPictures();
}

void GateScreen::ShowFriendPicture(FriendPicture& _picture, Widget& _placeholder, const Engine::String& _socialId)
{
    const Engine::Rect area = _placeholder.GetContentRect();
    const float width = area.maxX - area.minX;
    const float height = area.maxY - area.minY;
    // As large as the placeholder and centred on its origin: a placeholder 80 wide and 60 high
    // gives a picture from -40 to 40 and from -30 to 30.
    _picture.drawer = new Engine::TextureDrawerImageDelayed(-width / 2.0f, -height / 2.0f, width, height);
    _placeholder.AddChild(_picture.drawer);
    _picture.image = std::make_unique<LeaderboardScreenImage>();
    _picture.image->SetImageDrawer(_picture.drawer);
    std::string url;
    GetSocialPictureUrl(_socialId.CStr(), true, url);
    _picture.image->SetName(url);
}

// Cuts the link from image to drawer before the drawer leaves the scene, then clears both. A
// second call finds only nulls and does nothing, so Unbind and the destructor can both call it.
void GateScreen::ReleaseFriendPictures()
{
    for (FriendPicture& picture : m_friendPictures) {
        if (picture.image != nullptr)
            picture.image->SetImageDrawer(nullptr);
        if (picture.drawer != nullptr && picture.drawer->GetParent() != nullptr)
            picture.drawer->GetParent()->RemoveChild(picture.drawer);
        picture.image.reset();
        picture.drawer = nullptr;
    }
}

// Copes with a half-finished Bind, which is why each button is checked before it is disconnected.
// m_gate is kept on purpose: SetGate stores the new gate before calling this, and the Bind that
// follows needs it.
void GateScreen::Unbind()
{
    ReleaseFriendPictures();
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Disconnect({this, &GateScreen::OnBack});
    if (m_unlockConfirm != nullptr)
        m_unlockConfirm->m_clickSignal.Disconnect({this, &GateScreen::ConfirmUnlock});
    if (m_goldButton != nullptr)
        m_goldButton->m_clickSignal.Disconnect({this, &GateScreen::BuyWithGold});
    if (m_askFriendsButton != nullptr)
        m_askFriendsButton->m_clickSignal.Disconnect({this, &GateScreen::AskFriends});
    m_closeButton = m_unlockConfirm = m_goldButton = m_askFriendsButton = nullptr;
    m_confirmDialog = m_goldDialog = m_askFriendsDialog = nullptr;
    m_goldLabel = nullptr;
    m_timeLabels = {};
    m_colons = {};
    m_gateProgress = nullptr;
    m_progressLogic = nullptr;
}

// Swaps the ways of earning the opening for the button that performs it. The ask button also stops
// taking touches, besides its dialog being hidden.
void GateScreen::ShowConfirm()
{
    if (m_confirmDialog != nullptr)
        m_confirmDialog->SetVisible(true);
    if (m_goldDialog != nullptr)
        m_goldDialog->SetVisible(false);
    if (m_askFriendsDialog != nullptr)
        m_askFriendsDialog->SetVisible(false);
    if (m_askFriendsButton != nullptr)
        m_askFriendsButton->SetTouchEnabled(false);
}

Engine::String GateScreen::TwoDigits(uint32_t _value)
{
    // Splits off the last digit: 7 gives "0" and "7", 45 gives "4" and "5", 123 gives "12" and
    // "3".
    return Engine::String((std::to_string(_value / 10) + std::to_string(_value % 10)).c_str());
}

// Draws the countdown for the given time in seconds and notices when the wait is over. Without
// progress there is no end time, so the labels are left alone.
void GateScreen::ShowTimes(uint32_t _now)
{
    if (m_gateProgress == nullptr)
        return;
    // At the exact second of the timestamp the wait is over. While it is true the timestamp is the
    // larger value, so the unsigned subtraction below cannot wrap round.
    const bool waiting = _now < m_gateProgress->unlockTimestamp;
    const bool evenSecond = _now % 2 == 0;
    uint32_t values[] = {0, 0, 0};
    // A gate that may open early, while its time still runs, shows steady zeros instead of the
    // remaining time.
    if (waiting && !m_unlockable) {
        const uint32_t remaining = m_gateProgress->unlockTimestamp - _now;
        // With 93784 seconds left: 1 day, then 7384 seconds over make 2 hours, and 184 seconds
        // over make 3 minutes, shown as 01, 02 and 03. Seconds are dropped, so the last minute
        // reads 00 throughout.
        values[0] = remaining / kSecondsPerDay;
        values[1] = remaining % kSecondsPerDay / 3600;
        values[2] = remaining % 3600 / 60;
    }
    for (size_t i = 0; i < m_timeLabels.size(); ++i) {
        if (m_timeLabels[i] == nullptr)
            continue;
        m_timeLabels[i]->SetText(TwoDigits(values[i]), false);
        // Run out: the zeros blink with the colons.
        m_timeLabels[i]->SetVisible(waiting || evenSecond);
    }
    for (Engine::Node* colon : m_colons) {
        if (colon != nullptr)
            colon->SetVisible(evenSecond);
    }
    // Setting the flag makes this a single switch; without it ShowConfirm would run again on every
    // frame after the wait.
    if (!waiting && !m_unlockable) {
        m_unlockable = true;
        ShowConfirm();
    }
}

void GateScreen::UpdateScreen(uint32_t /*_frameTime*/)
{
    // The countdown follows the clock rather than summed frame times, so a pause or a slow frame
    // cannot make it drift.
    ShowTimes(uint32_t(Engine::Time::Now()));
}

void GateScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().ShowScreenByClassName("MapScreen");
}

// Two separate questions are settled here: whether gold is still owed, and whether the gate may
// open. A gate that is already unlockable skips the payment and goes straight to the second.
void GateScreen::BuyWithGold(const Engine::String& /*_source*/)
{
    if (!m_gate || m_gateProgress == nullptr)
        return;
    if (!m_unlockable && m_gateProgress->usedCash < m_gate->goldPrice) {
        // The price is taken once: a gate already paid for is not paid again.
        if (!SpendGoldInLevel("gate_screen", "gate_unlock", int32_t(m_gate->goldPrice))) {
            // Nothing has been recorded as paid at this point, so pressing the button again after
            // a visit to the shop tries the same price again.
            Hud::GetInstance().ShowPurchaseGold("gate_screen");
            return;
        }
        // Recording the full price makes the test above false from now on, which is what keeps a
        // second press from charging again.
        m_gateProgress->usedCash = m_gate->goldPrice;
        AudioManager::GetInstance().PlaySound(kGoldSpentSound);
    }
    if (GateUnlockRule::IsMet(*m_gate, *m_gateProgress))
        ConfirmUnlock(Engine::String::Empty);
}

// Reached from the confirm button and directly from BuyWithGold. It does not check the rule
// itself: its callers offer it only once the gate may open.
void GateScreen::ConfirmUnlock(const Engine::String& /*_source*/)
{
    if (!m_gate || m_gateProgress == nullptr || m_progressLogic == nullptr)
        return;
    GateUnlockRule::SetUnlocked(*m_gate, *m_gateProgress, true);
    TQNPlayer* player = m_progressLogic->GetPlayer();
    // The last level open in the gate's own area is the starting point from which UnlockNextLevel
    // moves on.
    const uint32_t highest = player->GetWorldProgress().GetHighestUnlockedLevelInArea(kGateMap, m_gate->areaId);
    LevelPosition position;
    position.mapId = kGateMap;
    position.levelNumber = int32_t(highest);
    m_progressLogic->UnlockNextLevel(position);
    // Saved after both the gate and the level have changed, so the two are stored together.
    m_progressLogic->SavePlayer();
    // Read before the popup opens, so the last step no longer depends on this screen's state.
    const int32_t areaId = int32_t(m_gate->areaId);
    if (AreaUnlockedScreen* unlocked = Hud::GetInstance().ShowPopup<AreaUnlockedScreen>())
        unlocked->SetAreaId(areaId);
}

void GateScreen::AskFriends(const Engine::String& /*_source*/)
{
    Hud& hud = Hud::GetInstance();
    if (!ConnectionManager::GetInstance().IsConnected()) {
        // A popup over the gate, which comes back when it closes.
        hud.ShowPopup<ConnectionNeededScreen>(1);
        return;
    }
    // Queued: the gate comes back when the list closes.
    if (auto* list = hud.ShowPopup<MessagingFriendsList>(1)) {
        // The gate is identified by its name here, not by its area id; without a gate the list
        // gets an empty string.
        list->SetGateId(m_gate ? m_gate->name : Engine::String());
        list->SetMode(MessagingFriendsList::eMode_AskForHelp);
    }
}

} // namespace Kelvane::Fizzgrove
