/*
 * Prepares the popup shown before a level and starts that level, plain or with a boost earned by
 * watching an advert. OnLayoutLoaded fills the panels, picks the dialog that holds the play
 * buttons and subscribes to advert results; UpdateScreen then keeps the offer in step with advert
 * availability. A free boost runs from OnFreeBoostPressed through OnAdResult to a grant, which
 * ends in OnPlayPressed, the same path as the plain play button. Widget pointers are borrowed from
 * the layout and dropped when it unloads, while the level and the chosen bird are kept.
 */
#include "source/screens/LevelInfo/LevelInfoScreen.h"

#include "crosslane/Hivelet/HiveletAdsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "platform/services/Reachability.h"
#include "source/Questbook/GameSettings.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/Characters/CharacterHelper.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/LevelObjectiveText.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/BoostPopups/FreeBoostPopup.h"
#include "source/screens/ContentScreens/DownloadContentScreen.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/Map/MapScreen.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(LevelInfoScreen);

namespace {

// The board picture: the level's top rows of colour bubbles on the objective panel, each colour
// its own picture (0x5A0C0E01 aqua to 0x5A0C0E08 yellow, as the colours are numbered).
constexpr uint32_t kBoardBubbleArt = 0x5A0C0E00;
constexpr int32_t kBoardRows = 5;
constexpr float kBoardBubble = 36.0f;
// Rows stand 31.32 units apart, less than a bubble's 36, because each row sits in the gaps of its
// neighbour, as in a hexagonal packing.
constexpr float kBoardRowStep = kBoardBubble * 0.87f;
constexpr int32_t kLastColour = 8;

// The colour of each cell of the level's top rows (0 for a cell without a colour bubble), read
// from its level file; empty, logged, when the file cannot be read. Only the cells' own colours
// are read: decoding would draw the random colours of some bubbles from the level's generator.
std::vector<std::vector<int32_t>> TopRowColours(int32_t _mapId, uint32_t _level)
{
    const std::string path =
        std::string(Engine::Platform::File::GetBundlePath().CStr()) + GameHelper::GetLevelFilePath(_mapId, _level).CStr();
    std::ifstream file(path);
    Json::Value root;
    Json::CharReaderBuilder reader;
    std::string error;
    // The checks are chained so that the first failure names the reason, and so that the root is
    // asked for "bubbles" only once it is known to be an object.
    if (!file)
        error = "it cannot be read";
    else if (!Json::parseFromStream(reader, file, &root, &error))
        error = "it is no JSON: " + error;
    else if (!root.isObject() || !root["bubbles"].isArray())
        error = "it has no \"bubbles\" list";
    if (!error.empty()) {
        Engine::LogError(("level information: " + path + " gives no board rows (" + error
                          + "); the objective's picture stands in")
                             .c_str());
        return {};
    }
    std::vector<std::vector<int32_t>> rows;
    for (const Json::Value& line : root["bubbles"]) {
        if (int32_t(rows.size()) == kBoardRows)
            break;
        std::vector<int32_t> colours;
        // A line that is not a string is read as empty and still yields a row, so the rows after
        // it keep their height and their stagger.
        std::stringstream cells(line.isString() ? line.asString() : std::string());
        for (std::string cell; std::getline(cells, cell, ',');) {
            char* end = nullptr;
            const unsigned long code = std::strtoul(cell.c_str(), &end, 10);
            // Only the low byte of a cell's number is its colour: 259 is 0x103 and gives 3, while
            // 9 lies past the last colour and gives 0.
            const auto base = int32_t(code & 0xFF);
            // When strtoul reads no digits it leaves end at the start of the text, and the cell
            // counts as empty. A 0 is still stored, so the later cells keep their columns.
            colours.push_back(end != cell.c_str() && base >= 1 && base <= kLastColour ? base : 0);
        }
        rows.push_back(std::move(colours));
    }
    return rows;
}

// In order of the streak, the last one serving every longer streak as well; GetStreakBadge picks
// from it.
constexpr uint32_t kStreakBadges[] = {0xBE936912, 0xE795FF92, 0x75802265, 0xA8A6A918};
constexpr float kStreakBadgeScale = 0.5f;
constexpr const char* kWinStreakEvent = "Local_Win_Streak";
constexpr const char* kFreeBoostPlacementName = "RewardVideo.rainbowBubbleVoucher";
constexpr const char* kLivesShop = "PurchaseLivesScreen";
const Engine::Vec2 kSpinnerPosition(100.0f, -30.0f);
constexpr const char* kRemoteGuestBirdEvent = "Guest_Bird";
// The character sprites' arguments, as every sprite of the screen's packs.
constexpr float kSpriteReferenceScale = 4.0f;
// How the bird card not chosen is drawn beside the chosen one.
constexpr float kUnchosenCardAlpha = 0.55f;
// Own bird 1's selected picture stands higher in its button.
constexpr float kOwnBirdOneOffsetY = -20.0f;
// Each bird's selected slot comes directly before its unselected one. DressCharacterButton adds 0
// or 1 to the selected slot, and the visibility table in ApplyCharacterSelection follows the same
// order, so the numbers cannot change alone.
enum eCharacterSprite : size_t { kGuestSelected = 0, kGuestUnselected = 1, kOwnSelected = 2, kOwnUnselected = 3 };

// Each guest bird's (selected, unselected) pictures on the character choice.
struct GuestBirdArt {
    uint32_t guest;
    std::array<uint32_t, 2> pictures;
};
// A guest that is not listed here still gets its button, but no picture on it;
// SetUpCharacterChoice logs that.
constexpr GuestBirdArt kGuestBirdArt[] = {
    {2, {0x4D9FB834, 0xC7AB8610}},  {4, {0x6B1D0401, 0x6B1D0402}},  {5, {0x6B1D0501, 0x6B1D0502}},
    {7, {0x6B1D0701, 0x6B1D0702}},  {9, {0x6B1D0901, 0x6B1D0902}},  {10, {0x6B1D0A01, 0x6B1D0A02}},
    {11, {0x6B1D0B01, 0x6B1D0B02}}, {12, {0x6B1D0C01, 0x6B1D0C02}}, {13, {0x6B1D0D01, 0x6B1D0D02}},
    {14, {0x6B1D0E01, 0x6B1D0E02}}, {15, {0x6B1D0F01, 0x6B1D0F02}},
};
// The own birds' (selected, unselected) pictures beside any guest, in the order of
// GuestBirdAssets::kOwnBirds (6, 1, 8, 12, 10).
constexpr std::array<std::array<uint32_t, 2>, 5> kOwnBirdArt = {{
    {0x79445AB7, 0xB01B55DB},
    {0x6B1D8101, 0x6B1D8102},
    {0x6B1D8801, 0x6B1D8802},
    {0x6B1D8C01, 0x6B1D8C02},
    {0x6B1D8A01, 0x6B1D8A02},
}};

// Passes null through and also gives null for a widget that is no dialog, so a lookup can follow
// another lookup without a test between them.
Widget* InDialog(Widget* _dialog, const char* _name)
{
    auto* dialog = dynamic_cast<Dialog*>(_dialog);
    return dialog != nullptr ? dialog->FindWidget(_name) : nullptr;
}

void ShowWidget(Widget* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

// Does nothing for null or for a widget that is not a text label, so a layout may leave a caption
// out.
void SetLabel(Widget* _label, const Engine::String& _text)
{
    if (auto* label = dynamic_cast<TextLabel*>(_label))
        label->SetText(_text, false);
}

// The device reaches the internet now.
bool IsConnected()
{
    return Platform::Reachability::ForInternetConnection().CurrentReachabilityStatus() != 0;
}

// May be null, so callers test it before they use it.
Engine::Adverts::AdManager* Adverts()
{
    return Engine::Adverts::AdManager::GetInstance();
}

// Follows events, saves and record in turn; whichever link is missing, the streak counts as 0,
// which hides the badge.
int32_t CurrentStreak()
{
    const EventService* events = EventService::Find();
    EventSaveDataService* saves = events != nullptr ? events->GetSaveData() : nullptr;
    auto* record = saves != nullptr ? dynamic_cast<RemoteWinStreakEventSaveData*>(saves->FindEventSaveData(kWinStreakEvent))
                                    : nullptr;
    return record != nullptr ? int32_t(record->primary_collected) : 0;
}

void SendAdsEvent(const char* _action, const std::string& _placement)
{
    ClientSideAnalytics::GetInstance().SendEvent("ads",
                                                 {{"action", _action}, {"ad_placement", _placement}, {"ad_unit", ""}});
}

} // namespace

LevelInfoScreen::LevelInfoScreen() : GUIScreen(kLayoutName, ScreenId::kLevelInfo, 0)
{
    FillGuestBirdAssets();
}

LevelInfoScreen::~LevelInfoScreen() = default;

// Finds the bird's place in kOwnBirds and takes the pair at the same place in own, so the two
// lists must keep the same order. The pair {0, 0} means no picture, which DressCharacterButton
// takes as a sign to draw nothing.
std::array<uint32_t, 2> LevelInfoScreen::GuestBirdAssets::GetOwnPair(int32_t _character) const
{
    for (size_t i = 0; i < kOwnBirds.size(); ++i)
        if (kOwnBirds[i] == _character)
            return own[i];
    return {0, 0};
}

// Builds the lookup once, from the constructor. Each guest gets its own pair of pictures and the
// same table of own birds.
void LevelInfoScreen::FillGuestBirdAssets()
{
    for (const GuestBirdArt& art : kGuestBirdArt) {
        GuestBirdAssets assets;
        assets.guest = art.pictures;
        assets.own = kOwnBirdArt;
        m_guestBirdAssets.Insert(art.guest, assets);
    }
}

bool LevelInfoScreen::FindGuestBirdAssets(uint32_t _guest, GuestBirdAssets& _assets) const
{
    return m_guestBirdAssets.TryGetValue(_guest, _assets);
}

uint32_t LevelInfoScreen::GetStreakBadge(int32_t _streak)
{
    if (_streak <= 0)
        return 0;
    // The streak is capped at the number of badges before 1 is taken off: a streak of 1 gives
    // index 0, 4 gives index 3, and 9 is capped to 4 and also gives index 3. The test above keeps
    // 0 from wrapping round.
    return kStreakBadges[std::min<size_t>(size_t(_streak), std::size(kStreakBadges)) - 1];
}

// Decides whether the badge may show for this level at all; UpdateWinStreakBadge then also hides
// it while the streak is 0.
bool LevelInfoScreen::IsStreakBadgeShown() const
{
    const WinStreakManager* streak = WinStreakManager::Find();
    return m_level != nullptr && streak != nullptr && streak->IsRewardTierReached(m_level->GetNumber());
}

void LevelInfoScreen::OnLayoutLoaded()
{
    Game::SetOriginScreenName("level_info_screen");
    m_closeRequested = false;
    // OnPlayPressed starts or restarts a level once per load; clearing this lets the popup start
    // one again when it is shown anew.
    m_restartIssued = false;
    Scene* root = GetLayout();
    if (root == nullptr)
        return;
    if (m_level == nullptr) {
        // With no level set the popup describes level 1 of the main map. m_level is a plain
        // pointer, so m_firstLevel owns that description and keeps it alive.
        if (m_firstLevel == nullptr)
            m_firstLevel = std::make_unique<MapDescriptionLevel>(kMainMapId, 1, nullptr);
        m_level = m_firstLevel.get();
    }
    // The shops it leads to show the remote settings' prices of now.
    GameSettings::UpdatePricesFromRemoteSettings();
    // The objective comes from the level's file when the map did not give it.
    MapDescriptionLevelDetails details;
    if (GameScreen::LoadLevelDetails(*m_level, details))
        m_level->SetGameObjective(details.gameObjective);
    Widget* content = root->FindWidget("content");
    ShowDecoration(root->FindWidget("normal_level"), root->FindWidget("hard_level"));
    SetLabel(InDialog(content, "text_back"), Engine::Localization::GetText("Close"));
    if (auto* back = dynamic_cast<Button*>(InDialog(content, "button_back")))
        back->m_clickSignal.Connect({this, &LevelInfoScreen::OnBackClicked});
    m_plainPlayDialog = root->FindWidget("play_dialog");
    m_playButton = dynamic_cast<Button*>(InDialog(m_plainPlayDialog, "play_button"));
    if (m_playButton != nullptr) {
        m_playButton->m_clickSignal.Connect({this, &LevelInfoScreen::OnPlayClicked});
        Hud::AttachSquashPulse(m_playButton, kPlayPulsePauseMs);
    }
    ShowWidget(InDialog(m_plainPlayDialog, "image_win_streak"), IsStreakBadgeShown());
    ShowWidget(InDialog(m_plainPlayDialog, "text_streak"), IsStreakBadgeShown());
    // Worked out once and handed to both the bird choice and the play dialog, so the two agree: a
    // wanted pig level gets the pig panel and no choice of bird.
    const bool wantedPigLevel = IsWantedPigLevel();
    if (IsCharacterChoiceOffered(wantedPigLevel)) {
        // The guest bird is preselected on first sight; a choice made earlier stays.
        if (m_selectedCharacter == kNoCharacter)
            m_selectedCharacter = kGuestBird;
        ShowWidget(root->FindWidget("dialog_image_objective"), false);
        ShowWidget(root->FindWidget("dialog_guest_bird"), true);
        SetUpCharacterChoice();
        m_choiceEnabled = true;
    } else {
        // The guest flag belongs to Game, not to this popup, so it is cleared here. Otherwise a
        // guest chosen for an earlier level would carry over into one that offers no choice.
        m_selectedCharacter = kOwnBird;
        Game::SetPlayingWithGuestBird(false);
        ShowWidget(root->FindWidget("dialog_guest_bird"), false);
        m_choiceEnabled = false;
        m_ownBirdButton = nullptr;
        m_guestBirdButton = nullptr;
    }
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const MapProgress* map = player != nullptr ? player->GetWorldProgress().GetMapProgress(m_level->GetMapId()) : nullptr;
    const LevelProgress* progress = map != nullptr ? map->FindLevelProgress(m_level->GetNumber()) : nullptr;
    // A missing player, map or level record counts as no feather.
    ShowWidget(InDialog(content, "feather"), progress != nullptr && progress->specialBirdFlags != 0);
    ShowTitleAndStars();
    ShowObjectivePicture();
    // The hook is optional and runs for the main map's levels only.
    if (m_level->GetMapId() == kMainMapId && s_applyLevelAds != nullptr)
        s_applyLevelAds(int32_t(m_level->GetNumber()));
    if (player != nullptr)
        ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().SetMergeMovesPosition(false);
    // The order of these four calls matters. The boost button is looked up in the dialog chosen
    // here, ApplyPlayMode then shows either that dialog or the plain one, and the badge is drawn
    // on whichever of the two is visible.
    ChooseActivePlayDialog(wantedPigLevel);
    SetUpBoostButton();
    ApplyPlayMode();
    UpdateWinStreakBadge();
    // The flag keeps a second load from registering the listener twice, which would handle each
    // advert result twice. StopListeningToAdverts clears it.
    if (auto* results = Engine::Adverts::AdManager::GetAdResultChannel(); results != nullptr && !m_listening) {
        results->AddListener(this, &LevelInfoScreen::OnAdResult);
        m_listening = true;
    }
    if (m_boostButton != nullptr) {
        m_graphicAvailable = InDialog(m_activePlayDialog, "button_graphic_available");
        m_graphicUnavailable = InDialog(m_activePlayDialog, "button_graphic_unavailable");
        m_rays = InDialog(m_activePlayDialog, "image_rays");
        m_glow = InDialog(m_activePlayDialog, "image_glow");
    }
    // A new showing starts a new advert flow: a finished one would make OnAdResult ignore its
    // results, and a pending reward left over could be granted without a video.
    m_flowFinished = false;
    m_rewardPending = false;
    MeasureAvailability();
    // An offer the player can take is reported to the ads service as available.
    using Crosslane_Legacy::Hivelet::HiveletAdsService;
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    // The service is looked up only when an advert is available and the registry exists; otherwise
    // ads is null and nothing is reported.
    if (auto* ads = m_advertAvailable && registry != nullptr ? registry->GetService<HiveletAdsService>() : nullptr)
        ads->TrackEvent(AdHelper::GetPlacementName(kFreeBoostPlacement).CStr(), HiveletAdsService::kTrackPlacementAvailable);
}

// True when the running wanted pigs event has picked this very level. It reads m_level without a
// test, so it must run after OnLayoutLoaded has made sure there is one.
bool LevelInfoScreen::IsWantedPigLevel() const
{
    auto* pigs = GetCurrentEventAs<EventWantedPigsProperties>("Wanted_Pigs");
    return pigs != nullptr && pigs->SelectWantedPigLevel() == int32_t(m_level->GetNumber());
}

// The choice needs a guest bird event and a level without a wanted pig. When the remote event is
// the one running, the player must also have reached its unlock level; when it is not, no level is
// asked for.
bool LevelInfoScreen::IsCharacterChoiceOffered(bool _wantedPigLevel) const
{
    if (_wantedPigLevel || !GuestBirds::IsGuestBirdEventRunning())
        return false;
    const EventService* events = EventService::Find();
    if (events == nullptr || !events->IsEventRunning(kRemoteGuestBirdEvent))
        return true;
    const Engine::SharedPtr<EventProperties> event = events->GetCurrentEvent();
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Without a current event the threshold is 0. With an unlock level of 20, a player at 19 gets
    // no choice and one at 20 does.
    return player != nullptr
           && int64_t(player->GetLevelReachedOnCurrentMap()) >= (event ? int64_t(event->GetLevelUnlocked()) : 0);
}

// Finds the pictures for the level's own bird and the active guest, dresses both buttons, and
// applies the selection last, because that step shows and hides the sprites made here.
void LevelInfoScreen::SetUpCharacterChoice()
{
    const int32_t own = CharacterHelper::GetCharacterForObjective(m_level->GetGameObjective());
    const uint32_t guest = GuestBirds::GetActiveGuestBird();
    GuestBirdAssets assets;
    if (!FindGuestBirdAssets(guest, assets)) {
        // The own birds' pictures are the same beside every guest: they still show.
        assets = GuestBirdAssets();
        assets.own = kOwnBirdArt;
        if (!m_missingArtLogged)
            Engine::LogError(("LevelInfoScreen: guest bird " + std::to_string(guest)
                              + " has no character pictures; its button shows none")
                                 .c_str());
        // One flag covers both messages below and above, so a popup opened again and again logs
        // missing art once.
        m_missingArtLogged = true;
    }
    const std::array<uint32_t, 2> ownPair = assets.GetOwnPair(own);
    if (ownPair[0] == 0 && !m_missingArtLogged) {
        Engine::LogError(("LevelInfoScreen: own bird " + std::to_string(own)
                          + " has no character pictures; its button shows none")
                             .c_str());
        m_missingArtLogged = true;
    }
    // Sprites of an earlier layout must not be reached any more, and a slot that gets no picture
    // this time has to stay null.
    m_characterSprites = {};
    auto* choice = dynamic_cast<Dialog*>(GetLayout()->FindWidget("dialog_guest_bird"));
    m_ownBirdButton = choice != nullptr ? dynamic_cast<Button*>(choice->FindWidget("button_character_normal")) : nullptr;
    m_guestBirdButton = choice != nullptr ? dynamic_cast<Button*>(choice->FindWidget("button_character_guest")) : nullptr;
    if (m_ownBirdButton != nullptr) {
        m_ownBirdButton->m_clickSignal.Connect({this, &LevelInfoScreen::OnOwnBirdClicked});
        DressCharacterButton(m_ownBirdButton, ownPair, kOwnSelected, own == 1 ? kOwnBirdOneOffsetY : 0.0f);
    }
    if (m_guestBirdButton != nullptr) {
        m_guestBirdButton->m_clickSignal.Connect({this, &LevelInfoScreen::OnGuestBirdClicked});
        DressCharacterButton(m_guestBirdButton, assets.guest, kGuestSelected, 0.0f);
    }
    ApplyCharacterSelection();
}

// Swaps a button's two placeholder widgets for sprites at the same place and keeps the sprites in
// two neighbouring slots from _slot on. Placeholders are removed even when there is no art to take
// their place.
void LevelInfoScreen::DressCharacterButton(Button* _button, const std::array<uint32_t, 2>& _pair, size_t _slot,
                                           float _offsetY)
{
    Dialog* face = _button->GetFace();
    if (face == nullptr)
        return;
    const char* names[] = {"image_character", "image_unselected"};
    for (size_t i = 0; i < 2; ++i) {
        Widget* placeholder = face->FindWidget(names[i]);
        if (placeholder == nullptr)
            continue;
        // Position and parent are read before the widget is removed, since the placeholder may not
        // be used after that.
        Engine::Vec3 at = placeholder->GetTransform() != nullptr ? placeholder->GetTransform()->GetPosition()
                                                                 : Engine::Vec3(0.0f, 0.0f, 0.0f);
        Engine::Node* parent = placeholder->GetParent();
        face->RemoveWidget(names[i]);
        // A picture without art gets no sprite: the engine stops on drawing a texture that
        // is not loaded. The button still chooses its bird.
        if (_pair[i] == 0 || parent == nullptr)
            continue;
        Engine::TextureDrawer* sprite = Engine::TextureDrawer::Create(_pair[i], kSpriteReferenceScale, 0, -1, true);
        // Only the selected picture is moved; the unselected one stays where the layout put its
        // placeholder.
        if (i == 0)
            at.y += _offsetY;
        sprite->SetPosition(at);
        parent->AddChild(sprite);
        m_characterSprites[_slot + i] = sprite;
    }
}

void LevelInfoScreen::OnOwnBirdPressed()
{
    // Once play or the free boost has been pressed the choice is closed, so a late tap cannot
    // change the bird of a level that is starting.
    if (!m_choiceEnabled)
        return;
    m_selectedCharacter = kOwnBird;
    ApplyCharacterSelection();
}

void LevelInfoScreen::OnGuestBirdPressed()
{
    if (!m_choiceEnabled)
        return;
    m_selectedCharacter = kGuestBird;
    ApplyCharacterSelection();
}

// Carries the chosen bird into Game and into the looks of both cards. It can run again at no cost,
// and it does nothing while no bird is chosen.
void LevelInfoScreen::ApplyCharacterSelection()
{
    if (m_selectedCharacter != kOwnBird && m_selectedCharacter != kGuestBird)
        return;
    const bool guest = m_selectedCharacter == kGuestBird;
    Game::SetPlayingWithGuestBird(guest);
    // In slot order: guest selected, guest unselected, own selected, own unselected. With the
    // guest chosen the first and last show, so each bird has exactly one picture up.
    const bool shown[] = {guest, !guest, !guest, guest};
    for (size_t i = 0; i < m_characterSprites.size(); ++i)
        if (m_characterSprites[i] != nullptr)
            m_characterSprites[i]->SetVisible(shown[i]);
    // The chosen bird's card is lit and the other dimmed, and a line says what the choice does.
    Button* front = guest ? m_guestBirdButton : m_ownBirdButton;
    Button* other = guest ? m_ownBirdButton : m_guestBirdButton;
    if (front != nullptr)
        front->SetAlpha(1.0f);
    if (other != nullptr)
        other->SetAlpha(kUnchosenCardAlpha);
    Scene* layout = GetLayout();
    if (auto* hint = layout != nullptr ? dynamic_cast<TextLabel*>(layout->FindDescendant("text_choose_bird")) : nullptr)
        hint->SetText(guest ? "The guest bird plays this level.\nTap your bird to play with it."
                            : "Your bird plays this level.\nTap the guest bird to play with it.",
                      false);
    // The chosen bird's button stands in front of the other.
    if (Engine::Node* parent = front != nullptr ? front->GetParent() : nullptr) {
        // The parent may hold the last reference, so an extra one keeps the button alive while it
        // has no parent. Adding it again puts it last among its siblings, and the extra reference
        // is then given back.
        front->Retain();
        parent->RemoveChild(front);
        parent->AddChild(front);
        Engine::DropReference(front);
    }
}

// Shows the panel for a normal or a hard level. A hard level that has been won shows the beaten
// pigs and no animated header; one still to be won shows the pigs and gets the animation.
void LevelInfoScreen::ShowDecoration(Widget* _normal, Widget* _hard)
{
    if (!m_level->IsHardLevel()) {
        ShowWidget(_hard, false);
        return;
    }
    ShowWidget(_normal, false);
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const MapProgress* map = player != nullptr ? player->GetWorldProgress().GetMapProgress(kMainMapId) : nullptr;
    const LevelProgress* progress = map != nullptr ? map->FindLevelProgress(m_level->GetNumber()) : nullptr;
    const bool won = progress != nullptr && progress->numWins != 0;
    ShowWidget(InDialog(_hard, "pigs"), !won);
    for (const char* name : {"flaming_dud", "cleared", "pigs_beatup"})
        ShowWidget(InDialog(_hard, name), won);
    Widget* header = InDialog(_hard, "header_popup");
    // A header found below _hard also proves that _hard is not null, which the calls after this
    // rely on.
    if (won || header == nullptr)
        return;
    // Takes away the animation of an earlier call, so that headers do not pile up on the panel.
    if (Engine::Node* old = _hard->FindChild("hard_header"))
        old->RemoveFromParent();
    Engine::FlashAnimationData* data = FindTimeline(kHardLevelHeader, "LevelInfoScreen");
    if (data == nullptr)
        return;
    auto* node = new Engine::FlashPlayerNode(data, kHardHeaderPlayMode, nullptr, true);
    node->SetName("hard_header");
    // The layout's header widget just marks the place; the animation is added to the panel itself.
    if (const Engine::NodeTransform* transform = header->GetTransform())
        node->SetPosition(transform->GetPosition());
    _hard->AddChild(node);
}

void LevelInfoScreen::ShowTitleAndStars()
{
    Widget* content = GetLayout()->FindWidget("content");
    Engine::String title;
    uint32_t stars = 0;
    if (m_level->IsLevelBlastLevel()) {
        // The event's level keeps its best stars in the event's record, not on a map.
        title = Engine::Localization::GetText("Level Blast");
        const EventService* events = EventService::Find();
        const EventSaveDataService* saves = events != nullptr ? events->GetSaveData() : nullptr;
        stars = saves != nullptr ? saves->GetLevelBlastStars() : 0;
    } else {
        // Set only for a level on a map; the event's level leaves the leaderboard's level as it
        // was.
        Hud::GetInstance().SetLeaderboardLevel(int32_t(m_level->GetNumber()));
        title = m_level->IsHardLevel()
                    ? Engine::Localization::GetText("Hard Level")
                    : Engine::Localization::GetText("LEVEL %s", Engine::String::FromInt(int32_t(m_level->GetNumber())));
        const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        stars = player != nullptr ? player->GetWorldProgress().GetStars(m_level->GetMapId(), m_level->GetNumber()) : 0;
    }
    SetLabel(InDialog(content, "text_level_name"), title);
    SetLabel(InDialog(content, "text_objective"), LevelObjectiveText::GetTitle(m_level->GetGameObjective()));
    // The stars add up rather than replace each other: 2 stars show silver and bronze, 3 show all
    // three icons.
    ShowWidget(InDialog(content, "icon_gold_star"), stars >= 3);
    ShowWidget(InDialog(content, "icon_silver_star"), stars >= 2);
    ShowWidget(InDialog(content, "icon_bronze_star"), stars >= 1);
}

// Draws the level's top rows when its file can be read, and otherwise falls back to the
// objective's picture. Both go under the same node name, so the next call can find and remove
// either.
void LevelInfoScreen::ShowObjectivePicture()
{
    Widget* dialog = GetLayout()->FindWidget("dialog_image_objective");
    Widget* placeholder = InDialog(dialog, "image_objective");
    if (placeholder == nullptr || placeholder->GetParent() == nullptr)
        return;
    const int32_t objective = m_level->GetGameObjective();
    // A picture of an earlier showing goes first.
    if (Engine::Node* old = placeholder->GetParent()->FindChild("objective_picture"))
        old->RemoveFromParent();
    const Engine::NodeTransform* transform = placeholder->GetTransform();
    const Engine::Vec2 at = transform != nullptr ? Engine::Vec2(transform->GetPosition().x, transform->GetPosition().y)
                                                 : Engine::Vec2(0.0f, 0.0f);
    const std::vector<std::vector<int32_t>> rows = TopRowColours(m_level->GetMapId(), m_level->GetNumber());
    if (!rows.empty()) {
        // The level's own bubbles on the panel, in the board's rows, each other row half a
        // bubble in.
        auto* board = new Engine::Node();
        board->SetName("objective_picture");
        // Centres the rows on the placeholder: five rows span 4 x 31.32 = 125.28, so the first
        // stands 62.64 before the centre. There is at least one row here, so the subtraction
        // cannot wrap.
        const float top = at.y - (kBoardRowStep * float(rows.size() - 1)) / 2.0f;
        for (size_t r = 0; r < rows.size(); ++r) {
            // Each row is centred by its own cell count. For rows of 11 cells an even row starts
            // 180 from the centre, and an odd one, moved in by half a bubble, starts 162 from it.
            const float left = at.x - kBoardBubble * float(rows[r].size() - 1) / 2.0f + (r % 2 == 1 ? kBoardBubble / 2.0f : 0.0f);
            // A cell without a colour gets no image but still takes up its column, which leaves a
            // gap as on the board.
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] != 0)
                    board->AddChild(new Image("board_bubble",
                                              Engine::Vec2(left + kBoardBubble * float(c), top + kBoardRowStep * float(r)),
                                              Engine::Vec2(1.0f, 1.0f), kBoardBubbleArt + uint32_t(rows[r][c]),
                                              Engine::Vec2(kBoardBubble, kBoardBubble), false, false, false));
        }
        placeholder->GetParent()->AddChild(board);
        // The bubbles are drawn with the placeholder still showing, whereas the picture from a
        // file below takes its place.
        placeholder->SetVisible(true);
        return;
    }
    auto* picture = new ImageFileIcon("objective_picture");
    picture->SetFile(GameHelper::GetScaledImagePath(LevelObjectiveText::GetIntroImage(objective)), true, 1);
    picture->SetPosition(at);
    picture->SetSize(LevelObjectiveText::GetIntroImageSize(objective));
    placeholder->GetParent()->AddChild(picture);
    placeholder->SetVisible(false);
}

// Makes the ordinary booster dialog the active one. It is the starting point that
// ChooseActivePlayDialog changes only for a boost advert event.
void LevelInfoScreen::UseBoosterPlayDialog()
{
    m_activePlayDialog = GetLayout()->FindWidget("play_with_booster");
    ShowWidget(InDialog(m_activePlayDialog, "image_win_streak"), IsStreakBadgeShown());
    ShowWidget(InDialog(m_activePlayDialog, "text_streak"), IsStreakBadgeShown());
}

// Both event panels are hidden and the booster dialog is made active first, so each early return
// below leaves a complete default.
void LevelInfoScreen::ChooseActivePlayDialog(bool _wantedPigLevel)
{
    Scene* root = GetLayout();
    Widget* eventDialog = root->FindWidget("play_with_event_boost");
    Widget* wanted = root->FindWidget("wanted_pigs");
    ShowWidget(eventDialog, false);
    ShowWidget(wanted, false);
    UseBoosterPlayDialog();
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // The event changes nothing until the player has reached its unlock level on the main map:
    // with an unlock level of 30, a player at 29 sees the default dialog.
    if (!event || player == nullptr
        || int64_t(player->GetWorldProgress().GetLevelReached(kMainMapId)) < event->GetLevelUnlocked())
        return;
    if (event->GetEventType() == "Boost_Adverts" && eventDialog != nullptr) {
        // Only one of the two offer dialogs may show; ApplyPlayMode later acts on the active one
        // and would leave this one standing.
        ShowWidget(root->FindWidget("play_with_booster"), false);
        m_activePlayDialog = eventDialog;
        ShowWidget(InDialog(eventDialog, "image_win_streak"), IsStreakBadgeShown());
        ShowWidget(InDialog(eventDialog, "text_streak"), IsStreakBadgeShown());
        const auto* boost = dynamic_cast<const EventBoostAdvertProperties*>(event.Get());
        // The layout's own picture and name stay for every other boost.
        if (boost != nullptr && boost->GetBoostPowerUpId() == kFireballPowerUp) {
            if (auto* image = dynamic_cast<Image*>(InDialog(eventDialog, "boost_image")))
                image->SetTexture(kFireballBoostImage, false);
            SetLabel(InDialog(eventDialog, "boost_name"), "Fireball!");
        }
        // The boost advert event takes the whole offer, so the wanted pig panel is not looked at
        // after it.
        return;
    }
    if (_wantedPigLevel && wanted != nullptr)
        ShowWantedPigPanel();
}

// Requires the wanted pigs event to be the current one, because the event is used without a null
// test. The caller ensures this by passing on the result of IsWantedPigLevel.
void LevelInfoScreen::ShowWantedPigPanel()
{
    Scene* root = GetLayout();
    Widget* panel = root->FindWidget("wanted_pigs");
    const auto* pigs = GetCurrentEventAs<EventWantedPigsProperties>("Wanted_Pigs");
    ShowWidget(panel, true);
    ShowWidget(root->FindWidget("dialog_image_objective"), false);
    if (auto* location = dynamic_cast<Image*>(InDialog(panel, "image_LastLocation")))
        location->SetTexture(kWantedPigLocationImage, false);
    SetLabel(InDialog(panel, "text_pig_name"), Engine::Localization::GetText(pigs->GetCurrentPigName()));
    if (auto* pig = dynamic_cast<Image*>(InDialog(panel, "image_pig_skull")); pig != nullptr
        && pigs->GetCurrentPigImageId() != 0)
        pig->SetTexture(pigs->GetCurrentPigImageId(), true);
    const ICollectionRewardTier* tier = pigs->GetNextRewardTier();
    // With no further reward tier the picture and the amount are hidden, so the layout's sample
    // content is not taken for a prize.
    ShowWidget(InDialog(panel, "image_reward"), tier != nullptr);
    ShowWidget(InDialog(panel, "text_reward_amount"), tier != nullptr);
    if (tier == nullptr)
        return;
    if (auto* reward = dynamic_cast<Image*>(InDialog(panel, "image_reward")))
        reward->SetTexture(tier->GetIconId(), false);
    SetLabel(InDialog(panel, "text_reward_amount"), Engine::String::FromInt(int32_t(tier->GetAmount())));
}

// Leaves m_boostButton null when the active dialog has none; the other methods read that as no
// offer to update.
void LevelInfoScreen::SetUpBoostButton()
{
    m_boostButton = dynamic_cast<Button*>(InDialog(m_activePlayDialog, "boost_button"));
    if (m_boostButton == nullptr)
        return;
    m_boostButton->m_clickSignal.Connect({this, &LevelInfoScreen::OnBoostClicked});
    SetLabel(InDialog(m_activePlayDialog, "text_free_boost"), Engine::Localization::GetText("Free boost"));
    // The pulse is attached before the spinner is added below. UpdateAvailability looks for the
    // pulse under the button's first child, so the spinner must not come first.
    Hud::AttachSquashPulse(m_boostButton, kBoostPulsePauseMs);
    // The layout's spinner only holds a place; the one made here is stopped until a video has been
    // asked for.
    ShowWidget(InDialog(m_activePlayDialog, "spinner"), false);
    m_spinner = Engine::SharedPtr<SpinnerGraphics>(new SpinnerGraphics());
    m_spinner->SetPosition(kSpinnerPosition);
    m_boostButton->AddChild(m_spinner.Get());
    m_spinner->Stop();
}

void LevelInfoScreen::ApplyPlayMode()
{
    if (m_plainPlayDialog == nullptr || m_activePlayDialog == nullptr)
        return;
    // Records the mode asked for, even when the offer itself is not allowed and the plain dialog
    // shows in its place.
    Game::SetBoostOfferShown(m_playMode == kPlayWithBoostOffer);
    // The offer needs both the mode and the player's progress. Exactly one of the two dialogs is
    // made visible from this value.
    const bool offer = m_playMode == kPlayWithBoostOffer && IsIncentivisedOfferAllowed();
    m_activePlayDialog->SetVisible(offer);
    m_plainPlayDialog->SetVisible(!offer);
    if (auto* play = dynamic_cast<Button*>(InDialog(m_activePlayDialog, "play_button"))) {
        // ApplyPlayMode can run more than once for a layout, and a second connection would handle
        // one tap twice.
        play->m_clickSignal.Disconnect({this, &LevelInfoScreen::OnPlayClicked});
        play->m_clickSignal.Connect({this, &LevelInfoScreen::OnPlayClicked});
    }
}

// Writes the picture and the number on the dialog that is showing, so it has to follow
// ApplyPlayMode, which decides that.
void LevelInfoScreen::UpdateWinStreakBadge()
{
    if (!IsStreakBadgeShown())
        return;
    Widget* dialog = m_activePlayDialog != nullptr && m_activePlayDialog->IsVisible() ? m_activePlayDialog
                     : m_plainPlayDialog != nullptr && m_plainPlayDialog->IsVisible() ? m_plainPlayDialog
                                                                                       : nullptr;
    auto* image = dynamic_cast<Image*>(InDialog(dialog, "image_win_streak"));
    Widget* text = InDialog(dialog, "text_streak");
    const int32_t streak = CurrentStreak();
    ShowWidget(image, streak != 0);
    ShowWidget(text, streak != 0);
    if (streak == 0 || image == nullptr)
        return;
    image->SetTexture(GetStreakBadge(streak), true);
    image->SetScale(kStreakBadgeScale);
    SetLabel(text, Engine::String::FromInt(streak));
}

// An offer needs an advert manager, an advert ready in it and a connection; the connection is
// asked last, only when the other two hold.
void LevelInfoScreen::MeasureAvailability()
{
    Engine::Adverts::AdManager* adverts = Adverts();
    m_advertAvailable = adverts != nullptr && adverts->IsAdAvailable() && IsConnected();
}

// Runs each frame while the offer mode is on: it measures again, then sets the touch state and the
// two button graphics to match.
void LevelInfoScreen::UpdateAvailability()
{
    MeasureAvailability();
    if (m_boostButton == nullptr)
        return;
    m_boostButton->SetTouchEnabled(m_advertAvailable);
    ShowWidget(m_graphicAvailable, m_advertAvailable);
    ShowWidget(m_graphicUnavailable, !m_advertAvailable);
    ShowWidget(m_rays, m_advertAvailable);
    ShowWidget(m_glow, m_advertAvailable);
    // The pulse is touched only when availability changes. Resetting it each frame would hold it
    // at its start.
    if (m_advertAvailable == m_shownAvailability)
        return;
    m_shownAvailability = m_advertAvailable;
    // The pulse runs while an advert can be watched and rests while none can.
    Engine::Node* scaler = m_boostButton->GetFirstChild();
    // Relies on how the pulse is attached: a node as the button's first child, with the animated
    // value as that node's first child. In any other arrangement the cast gives null and the pulse
    // is left alone.
    auto* squash = scaler != nullptr ? dynamic_cast<Engine::ValueVec3*>(scaler->GetFirstChild()) : nullptr;
    if (squash != nullptr) {
        squash->Reset();
        squash->m_mode = m_advertAvailable ? Engine::kValuePulse : Engine::kValueFrom;
    }
}

void LevelInfoScreen::UpdateScreen(uint32_t /*_frameTime*/)
{
    if (m_playMode == kPlayWithBoostOffer)
        UpdateAvailability();
    // The popup closes here and not inside OnPlayPressed, because the advert handlers that call
    // OnPlayPressed go on using this screen after it returns.
    if (m_closeRequested)
        Hud::GetInstance().PopScreen(true);
    Engine::Window* window = Engine::Window::s_instance;
    // The free boost is taken up again only once the window has finished its transition. The flag
    // is cleared before the call, so one request leads to one press.
    if (m_resume && (window == nullptr || !window->IsTransitioning())) {
        m_resume = false;
        OnFreeBoostPressed();
    }
}

// Covers the boost button and the plain dialog's play button; the active dialog's own play button
// is not among them.
void LevelInfoScreen::SetButtonsActive(bool _active)
{
    if (m_boostButton != nullptr)
        m_boostButton->SetTouchEnabled(_active);
    if (m_playButton != nullptr)
        m_playButton->SetTouchEnabled(_active);
}

void LevelInfoScreen::GainFocus()
{
    // Wakes the buttons when the popup is in front again, for instance after the lives shop or a
    // notice above it has closed.
    SetButtonsActive(true);
}

// Starts the level, or sends the player elsewhere when content or lives are lacking. It also ends
// an advert flow, so it first gives back what showing the video took: window input, the spinner
// and the sound.
void LevelInfoScreen::OnPlayPressed()
{
    m_choiceEnabled = false;
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(true);
    if (m_spinner.Get() != nullptr)
        m_spinner->Stop();
    AudioManager::GetInstance().Resume();
    if (m_level == nullptr)
        return;
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    DLCManager* content = registry != nullptr ? registry->GetService<DLCManager>() : nullptr;
    // Missing packs of any kind are queued for download, but only those this level needs stop it
    // from starting.
    if (content != nullptr && !content->AreEnabledPacksReady())
        content->QueuePendingPacks();
    if (content != nullptr && !content->ArePacksForLevelReady(int32_t(m_level->GetNumber()))) {
        Engine::LogInfo(("LevelInfoScreen: the content of level " + std::to_string(m_level->GetNumber())
                         + " is not downloaded; the download notice shows instead")
                            .c_str());
        Hud::GetInstance().ShowPopup<DownloadContentScreen>(1, false, true, true, false);
        return;
    }
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player != nullptr && !player->HasLivesToPlay()) {
        // The level does not start; the lives shop, made by name above this layer, offers lives,
        // with this popup set aside to come back.
        Hud::GetInstance().ShowScreenByClassName(kLivesShop, 1);
        return;
    }
    // Comes after the checks for content and lives, so a popup that returns from one of those
    // detours still has working buttons.
    SetButtonsActive(false);
    auto* running = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    // A game that is already running is restarted in its own screen; without one the level is
    // started afresh further down.
    if (running != nullptr && running->GetGame() != nullptr) {
        // Lets the restart through once per load. A second press while the popup is still closing
        // returns without restarting again.
        if (!m_restartIssued) {
            // Input goes off for the restart, which undoes the enabling at the top of this method.
            if (Engine::Window* window = Engine::Window::s_instance)
                window->SetInputEnabled(false);
            m_restartIssued = true;
            running->GetGame()->Restart();
            m_closeRequested = true;
        }
        return;
    }
    if (m_restartIssued)
        return;
    m_restartIssued = true;
    auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().StartLevel(m_level));
    // Opened from the lose screen, the popup tells the game screen it gets from StartLevel to
    // discard its game.
    if (screen != nullptr && m_fromLoseScreen)
        screen->DiscardGame();
}

// The checks run in order: lives, a fresh look at availability, the tutorial popup, then the
// video. Nothing is paused or locked until the video has really been shown.
void LevelInfoScreen::OnFreeBoostPressed()
{
    Hud& hud = Hud::GetInstance();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player != nullptr && !player->HasLivesToPlay()) {
        // As the play button: the lives shop, with this popup set aside to come back.
        hud.ShowScreenByClassName(kLivesShop, 1);
        return;
    }
    // Measured again at the press, as the last value may be old: outside the offer mode
    // UpdateScreen does not refresh it.
    MeasureAvailability();
    if (!m_advertAvailable) {
        hud.ShowPopup<NoAdvertsAvailable>(1, false, true, true, false);
        return;
    }
    // The bird is chosen before the video: it plays as chosen now.
    m_choiceEnabled = false;
    if (player != nullptr && !player->HasCompletedTutorial(kFreeBoostTutorial)) {
        // The first press explains the offer and stops here; the video then follows from the
        // popup's callback. The tutorial is marked complete only if the popup did open, and if it
        // did not, the press goes straight on to the video.
        if (auto* popup = hud.ShowPopup<FreeBoostPopup>(1, false, true, true, false)) {
            popup->SetWatchCallback({this, &LevelInfoScreen::OnFreeBoostWatch});
            player->MarkTutorialComplete(kFreeBoostTutorial);
            return;
        }
    }
    Engine::Adverts::AdManager* adverts = Adverts();
    if (adverts == nullptr) {
        OnPlayPressed();
        return;
    }
    // A refused video leaves the sound, the input and the buttons untouched, so the player just
    // sees the notice.
    if (!adverts->ShowRewardedAd()) {
        hud.ShowPopup<NoAdvertsAvailable>(1, false, true, true, false);
        return;
    }
    // From here on the popup waits for OnAdResult, and OnPlayPressed brings back the sound and the
    // input.
    AudioManager::GetInstance().Pause();
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(false);
    SetButtonsActive(false);
    if (m_spinner.Get() != nullptr)
        m_spinner->Start();
    SendAdsEvent("ad_watched", kFreeBoostPlacementName);
}

// Follows one video through its results. Code 1 notes that the reward is earned, 2 or 3 then
// grants it, and 0 plays on without one. For 1, 2, 3 the grant comes at 2, and the 3 is ignored
// because the flow is finished.
void LevelInfoScreen::OnAdResult(int32_t _code)
{
    if (m_flowFinished)
        return;
    switch (_code) {
    case 0:
        // Closed before it earned its reward.
        SendAdsEvent("reward_failed", kFreeBoostPlacementName);
        OnPlayPressed();
        m_flowFinished = true;
        break;
    case 1:
        m_rewardPending = true;
        break;
    case 2:
    case 3:
        // A closing result without an earned reward grants nothing and leaves the flow open, so a
        // later result can still end it.
        if (!m_rewardPending)
            break;
        GrantAdReward();
        m_flowFinished = true;
        break;
    default:
        Engine::LogError(("LevelInfoScreen: advert result " + std::to_string(_code) + " is not 0 to 3; ignored").c_str());
        break;
    }
}

// The boost advert event decides the reward only while its state is active; in any other state the
// ordinary reward is given.
void LevelInfoScreen::GrantAdReward()
{
    const auto* event = GetCurrentEventAs<EventBoostAdvertProperties>("Boost_Adverts");
    if (event != nullptr && event->GetStateIndex() == EventProperties::kStateActive)
        GrantBoostAdvertsReward(*event);
    else
        GrantIncentivisedReward();
}

void LevelInfoScreen::GrantBoostAdvertsReward(const EventBoostAdvertProperties& _event)
{
    const int32_t boost = _event.GetBoostPowerUpId();
    SendAdsEvent("reward_granted", std::to_string(boost));
    ClientSideAnalytics::GetInstance().BoostAdViewed();
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->IncrementNumAdsWatched();
    // Cleared before play goes on, so the same video cannot be granted a second time.
    m_rewardPending = false;
    OnPlayPressed();
    // Runs however OnPlayPressed ended, also when it opened the lives shop and no level started.
    Game::PushPendingBoost(uint32_t(boost));
}

void LevelInfoScreen::GrantIncentivisedReward()
{
    // The incentivised engine picks the boost; without one the rainbow bubble is given.
    SendAdsEvent("reward_granted", kFreeBoostPlacementName);
    Engine::Adverts::AdManager* adverts = Adverts();
    // The default boost is handed in as the argument for the choice, and it is the reward itself
    // when there is no advert manager.
    const uint32_t boost = adverts != nullptr ? adverts->ChooseRewardedReward(kDefaultBoost) : kDefaultBoost;
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->IncrementNumAdsWatched();
    m_rewardPending = false;
    OnPlayPressed();
    Game::PushPendingBoost(boost);
}

// Measured by the level reached on the main map, whichever map the shown level is on. Without a
// player there is no offer.
bool LevelInfoScreen::IsIncentivisedOfferAllowed()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr
           && GameSettings::IsIncentivisedAdAvailable(player->GetWorldProgress().GetLevelReached(kMainMapId));
}

// Can be called when nothing is registered. The channel holds a plain pointer to this screen, so
// the listener has to go before the screen does.
void LevelInfoScreen::StopListeningToAdverts()
{
    if (!m_listening)
        return;
    m_listening = false;
    if (auto* results = Engine::Adverts::AdManager::GetAdResultChannel())
        results->RemoveListener(this, &LevelInfoScreen::OnAdResult);
}

// Drops everything that belonged to the layout, as those widgets may not be used once it is gone.
// The level and the chosen bird stay, so a later load shows the same level with the same choice.
void LevelInfoScreen::OnLayoutUnloaded()
{
    m_resume = false;
    m_rewardPending = false;
    m_fromMap = false;
    m_fromLoseScreen = false;
    m_boostButton = nullptr;
    m_playButton = nullptr;
    m_activePlayDialog = nullptr;
    m_plainPlayDialog = nullptr;
    m_graphicAvailable = m_graphicUnavailable = m_rays = m_glow = nullptr;
    m_ownBirdButton = nullptr;
    m_guestBirdButton = nullptr;
    // These sprites hang in the layout's tree, so the pointers here are forgotten rather than
    // released.
    m_characterSprites = {};
    m_choiceEnabled = true;
    m_spinner = nullptr;
    // A result that comes after this point no longer reaches the screen, so a closed popup cannot
    // start a level.
    StopListeningToAdverts();
}

void LevelInfoScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud& hud = Hud::GetInstance();
    // Only the map lies behind a popup it opened; any other opener's screen is finished with.
    if (m_fromMap) {
        hud.PopScreen(true);
        return;
    }
    // Read before the map is shown, while m_level still describes the level this popup was opened
    // for.
    const bool levelBlast = m_level != nullptr && m_level->IsLevelBlastLevel();
    MapScreen* map = hud.ShowScreen<MapScreen>(0, false, true, true, false);
    // Only the event's level sends the map to its initial action; after any other level the map
    // keeps its own choice.
    if (map != nullptr && levelBlast)
        map->SetMap(MapScreen::eAction_Initial);
}

} // namespace Kelvane::Fizzgrove
