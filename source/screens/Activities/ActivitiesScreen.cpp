/*
 * Fills the scrolling list of the activities page with event tiles, an optional endless-level tile
 * and the daily quests. When the layout is loaded, a vertical cursor runs through the sections:
 * each places its widgets from the cursor down and returns where the next one begins, and the
 * final value becomes the height of the scrolled content. The section builders rely on m_taskList,
 * so they run only after it has been found. Unloading drops the highlight, the tile pointers and
 * the listener again, so the layout can be loaded anew.
 */
#include "source/screens/Activities/ActivitiesScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/DailyChallenges/DailyChallengesSaveData.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/Activities/EventWidget.h"
#include "source/screens/DailyChallengeScreen/DailyQuestWidget.h"
#include "source/state/AppToggles.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ActivitiesScreen);

namespace {

constexpr float kListTop = 5.0f;
constexpr float kDividerX = 10.0f;
constexpr float kTileX = 300.0f;
constexpr float kQuestX = 290.0f;
constexpr float kFirstTileGap = 134.0f;
constexpr float kTileStep = 150.0f;
constexpr float kLastTileTrim = 70.0f;
constexpr float kEndlessDividerGap = 40.0f;
constexpr float kEndlessTileGap = 94.0f;
constexpr float kListEndGap = 100.0f;
constexpr float kHighlightDrop = 80.0f;
constexpr float kHighlightDelaySeconds = 0.7f;
// One day, in seconds.
constexpr uint32_t kStartsWithinSeconds = 86400;
// The two values join without a jump: at a height of 1092 the margin of 40 would also give 1052,
// and from there on the bottom stays fixed.
constexpr int32_t kTallActivityList = 1092;
constexpr int32_t kTallBottom = 1052;
constexpr int32_t kBottomMargin = 40;
constexpr int32_t kTaskListTop = 150;
constexpr int32_t kTaskListWidth = 516;
// The local guest bird is listed from this state of its manager on.
constexpr int32_t kGuestBirdShownState = 2;

// Each daily challenge's claimed bit, and the bit that says its completion was shown.
constexpr uint32_t kChallengeFlagPairs[][2] = {{1, 8}, {2, 16}, {4, 32}};
// drop is the distance of the row from the top of the quests section, not from the row before it,
// so a missing row does not move the others.
struct QuestRow {
    const char* name;
    const char* dialog;
    float drop;
};
constexpr QuestRow kQuestRows[] = {
    {"Easy", "daily_quest_comp", 120.0f}, {"Medium", "quest_comp", 270.0f}, {"Hard", "quest_comp", 420.0f}};

constexpr const char* kGuestBird = "Local_Guest_Bird";
constexpr const char* kHappyHour = "Local_Happy_Hour";

// Takes the widget of that name out of whichever of the layout's dialogs lists it.
void RemoveNamed(Scene* _root, const char* _name)
{
    // The root's own list is tried first. Only dialogs directly under the root are searched after
    // that, and the search stops at the first removal, as the indexes are no longer valid for the
    // loop then.
    if (_root == nullptr || _root->RemoveWidget(_name))
        return;
    for (uint32_t i = 0; i < _root->GetWidgetCount(); ++i) {
        if (auto* dialog = dynamic_cast<Dialog*>(_root->GetWidgetAt(i)); dialog != nullptr && dialog->RemoveWidget(_name))
            return;
    }
}

// The player's record alone is not enough: the quest it names by hash must also be in the daily
// quest book. Without a player, an application or a book the answer is false, and the row is left
// out.
bool HasDailyQuest(const char* _name)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application != nullptr ? application->GetComponent<Questbook::QuestbookDaily>() : nullptr;
    const DailyChallengesSaveData::QuestData* data =
        player != nullptr ? player->GetDailyChallenges().GetQuestData(_name) : nullptr;
    return data != nullptr && book != nullptr && book->FindQuestByHash(data->m_hash) != nullptr;
}

// The asset is looked up only if it exists, and its type is checked before the cast. Null means
// that the page is shown without the highlight.
Engine::FlashAnimationData* HighlightTimeline()
{
    Engine::Application* application = Engine::Application::s_current;
    if (application == nullptr || !application->GetAssetManager().HasAsset(ActivitiesScreen::kHighlightTimeline))
        return nullptr;
    Engine::Object* asset = application->GetAssetManager().GetAsset(ActivitiesScreen::kHighlightTimeline);
    return Engine::IsInstanceOf<Engine::FlashAnimationData>(asset) ? static_cast<Engine::FlashAnimationData*>(asset)
                                                                   : nullptr;
}

} // namespace

ActivitiesScreen::ActivitiesScreen() : GUIScreen(kLayoutName, ScreenId::kMenu, 0) {}

// m_listening is false if the layout was unloaded before, so the listener is not removed a second
// time.
ActivitiesScreen::~ActivitiesScreen()
{
    ReleaseHighlight();
    if (m_listening)
        Engine::WillResignActiveChannel.RemoveListener(this, &ActivitiesScreen::OnResignActive);
}

// Lists the service's events first, then the local guest bird, then the happy hour; the tiles
// appear in this order. A service that is not there just adds nothing.
std::vector<EventProperties*> ActivitiesScreen::GetActivityEvents()
{
    std::vector<EventProperties*> listed;
    if (const EventService* events = EventService::Find()) {
        const uint32_t at = events->Now();
        for (uint32_t i = 0; i < events->GetEvents().GetCount(); ++i) {
            EventProperties* event = events->GetEvents()[i];
            const uint32_t start = event->GetStartTime();
            // The times are unsigned, so at < start has to be tested before the subtraction, which
            // would otherwise wrap to a huge number. An event starting in exactly 86400 s is
            // listed, one starting in 86401 s is not.
            const bool startsSoon = at < start && start - at <= kStartsWithinSeconds;
            const bool running = start <= at && at < event->GetEndTime();
            if (startsSoon || running)
                listed.push_back(event);
        }
    }
    const LocalEventService* local = LocalEventService::Find();
    const LocalGuestBirdManager* guests = LocalGuestBirdManager::Find();
    if (local != nullptr && GetAppToggles().localGuestBirds && guests != nullptr
        && guests->GetState() >= kGuestBirdShownState) {
        // An event the local service already has is preferred; otherwise the properties known
        // under that name are used, and null leaves the bird out.
        EventProperties* guest = local->HasEvent(kGuestBird) ? local->GetEvent(kGuestBird)
                                                            : local->GetEventProperties(kGuestBird);
        if (guest != nullptr)
            listed.push_back(guest);
    }
    if (local != nullptr)
        if (EventProperties* happyHour = local->GetActiveEvent(kHappyHour))
            listed.push_back(happyHour);
    return listed;
}

// A height of 1000 gives a bottom of 960; 1092 and everything above gives 1052.
int32_t ActivitiesScreen::TaskListBottom(int32_t _height)
{
    return _height < kTallActivityList ? _height - kBottomMargin : kTallBottom;
}

void ActivitiesScreen::OnLayoutLoaded()
{
    // The flag keeps a repeated load from adding the listener twice.
    if (!m_listening) {
        Engine::WillResignActiveChannel.AddListener(this, &ActivitiesScreen::OnResignActive);
        m_listening = true;
    }
    Scene* root = GetLayout();
    if (auto* main = dynamic_cast<Dialog*>(root->FindWidget("main")))
        if (auto* back = dynamic_cast<Button*>(main->FindWidget("button_back")))
            back->m_clickSignal.Connect({this, &ActivitiesScreen::OnBackClicked});
    // The pointers belong to the widgets of an earlier layout and must not outlive it.
    m_tiles.clear();
    m_taskList = dynamic_cast<ScrollPane*>(root->FindDescendant("task_list"));
    // The back button is connected by now, so the page can still be left when the list is missing.
    if (m_taskList == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no scroll pane \"task_list\"").c_str());
        return;
    }
    // With two events and no endless tile the cursor goes from 5 to 369 after the events and to
    // 789 after the quests, and the content is 889 high.
    float cursor = kListTop;
    cursor = BuildEventsSection(cursor);
    m_questsTop = cursor;
    cursor = BuildQuestsSection(cursor) + kListEndGap;
    m_contentHeight = cursor;
    m_taskList->SetContentHeight(cursor);
    PlaceTaskList();
    RemoveNamed(root, "debug");
}

void ActivitiesScreen::OnLayoutUnloaded()
{
    // Has to come before m_taskList is set to null, because the highlight is taken out of that
    // pane.
    ReleaseHighlight();
    m_tiles.clear();
    m_taskList = nullptr;
    if (m_listening) {
        Engine::WillResignActiveChannel.RemoveListener(this, &ActivitiesScreen::OnResignActive);
        m_listening = false;
    }
}

void ActivitiesScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

void ActivitiesScreen::PlaceTaskList()
{
    // The page's own height: in the tab menu, the menu's panel, not the whole device.
    const int32_t bottom = TaskListBottom(int32_t(GetLayoutHeight()));
    m_taskList->SetViewRect(0, kTaskListTop, kTaskListWidth, bottom);
    // Only the height of the dots changes, to sit at the pane's bottom edge; their horizontal
    // position is kept from the layout.
    if (Engine::Node* dots = GetLayout()->FindDescendant("scroll_dots_bottom")) {
        const Engine::NodeTransform* at = dots->GetTransform();
        dots->SetPosition(Engine::Vec2(at != nullptr ? at->GetPosition().x : 0.0f, float(bottom)));
    }
}

// A missing dialog is logged and leaves a gap, since the callers move the cursor on in either
// case.
void ActivitiesScreen::AddDivider(const char* _dialog, float _y)
{
    Dialog* divider = GetLayout()->CreateDialog(_dialog);
    if (divider == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"" + _dialog + "\"").c_str());
        return;
    }
    divider->SetPosition(Engine::Vec2(kDividerX, _y));
    m_taskList->AddWidget(divider);
}

// The pane gets the widget, and m_tiles keeps a plain pointer to it, which is why that list is
// cleared whenever the layout changes.
EventWidget* ActivitiesScreen::AddTile(EventWidget* _tile, float _x, float _y)
{
    _tile->SetPosition(Engine::Vec2(_x, _y));
    m_taskList->AddWidget(_tile);
    m_tiles.push_back(_tile);
    return _tile;
}

// The tile has to be placed already, as its position is read here. A tile at 139 gets its
// highlight at 219.
void ActivitiesScreen::AddHighlight(const EventWidget& _tile)
{
    Engine::FlashAnimationData* timeline = HighlightTimeline();
    if (timeline == nullptr)
        return;
    // There is one highlight at a time, so with several new events the last one in the list keeps
    // it.
    ReleaseHighlight();
    m_highlight = Engine::SharedPtr<Engine::FlashPlayerNode>(
        new Engine::FlashPlayerNode(timeline, Engine::kFlashOnce, nullptr, false));
    // In the list, so that it scrolls with its tile.
    m_taskList->AddChild(m_highlight.Get());
    const Engine::NodeTransform* at = _tile.GetTransform();
    const Engine::Vec3 position = at != nullptr ? at->GetPosition() : Engine::Vec3();
    m_highlight->SetPosition(Engine::Vec2(position.x, position.y + kHighlightDrop));
    m_highlight->SetStartDelay(kHighlightDelaySeconds);
    m_highlight->Play(Engine::kFlashOnce, 0, 0.0f);
}

void ActivitiesScreen::ReleaseHighlight()
{
    // The node is taken out only while the pane exists and the node still has a parent; the
    // reference is dropped in any case.
    if (m_highlight && m_taskList != nullptr && m_highlight->GetParent() != nullptr)
        m_taskList->RemoveChild(m_highlight.Get());
    m_highlight = nullptr;
}

float ActivitiesScreen::BuildEventsSection(float _y)
{
    Scene* root = GetLayout();
    // The layout's own sample tile and heading are removed before the real ones are built.
    RemoveNamed(root, "event_widget");
    RemoveNamed(root, "category_events");
    const std::vector<EventProperties*> events = GetActivityEvents();
    // Remembers whether the section has its divider, so that the endless tile brings one only when
    // no event did.
    bool divided = false;
    if (!events.empty()) {
        AddDivider("divider_events_comp", _y);
        divided = true;
        _y += kFirstTileGap;
        for (EventProperties* event : events) {
            EventWidget* tile = AddTile(new EventWidget(new EventWidgetData(event), root->CreateDialog("event_comp")),
                                        kTileX, _y);
            if (tile->GetCurrentState() == EventWidget::kStateNew)
                AddHighlight(*tile);
            _y += kTileStep;
        }
        // After the last tile a full step would leave too much space. One event: 5 + 134 = 139 for
        // the tile, then 139 + 150 - 70 = 219 for the next section.
        _y -= kLastTileTrim;
    }
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const Engine::Application* application = Engine::Application::s_current;
    const bool endless = application != nullptr && application->GetComponent<InfiniteLevelManager>() != nullptr;
    if (GetAppToggles().brindle && endless && player != nullptr
        && InfiniteLevelManager::IsBrindleTimeReached(player->GetInfiniteLevelSaveData())) {
        // Without events the tile lands where the first event would be: 5 + 40 + 94 = 139, and the
        // section ends at 219 as well.
        if (!divided) {
            AddDivider("divider_events_comp", _y);
            _y += kEndlessDividerGap;
        }
        AddTile(new EventWidget(new EventWidgetData(EventWidgetData::kInfiniteLevel), root->CreateDialog("event_comp")),
                kTileX, _y + kEndlessTileGap);
        _y = _y + kEndlessTileGap + kTileStep - kLastTileTrim;
    }
    return _y;
}

float ActivitiesScreen::BuildQuestsSection(float _y)
{
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer()) {
        // The day is checked before flags and rows are read, so that both belong to the current
        // day's challenges.
        player->CheckDailyChallengesNewDay();
        DailyChallengesSaveData& challenges = player->GetDailyChallenges();
        // A challenge already claimed is marked as shown too: claimed bit 1 sets bit 8, 2 sets 16
        // and 4 sets 32.
        for (const auto& pair : kChallengeFlagPairs)
            if (challenges.IsFlagSet(pair[0]))
                challenges.SetFlag(pair[1]);
    }
    // These samples lie in the scroll pane itself, so they are removed there directly.
    for (const char* name : {"dailyquest_widget", "quest_widget", "category_quests"})
        m_taskList->RemoveWidget(name);
    AddDivider("divider_quests_comp", _y);
    for (const QuestRow& row : kQuestRows) {
        // A profile without the day's challenge has no row for it.
        if (!HasDailyQuest(row.name))
            continue;
        auto* widget = new DailyQuestWidget(row.name, GetLayout()->CreateDialog(row.dialog));
        widget->SetPosition(Engine::Vec2(kQuestX, _y + row.drop));
        m_taskList->AddWidget(widget);
    }
    // The end is measured to the last row's top, whether or not that row exists, and the caller
    // adds the gap below it: 369 + 420 = 789.
    return _y + kQuestRows[2].drop;
}

} // namespace Kelvane::Fizzgrove
