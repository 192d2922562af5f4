#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/ImageFileIcon.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerLevelNode.h"

#include <cmath>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ChallengeTowerMapScreen);

namespace {

constexpr float kLevelNodeScale = 1.25f;
constexpr int32_t kTileFileMode = 1;
// Decorations named so are the chest, which stands for the grand prize and has its own node.
constexpr const char* kChestImages[] = {"map_ChestGold.png", "map_ChestGold_open.png"};

Engine::String Decimal(int64_t _value)
{
    return Engine::String(std::to_string(_value).c_str());
}

MapProgress* TowerProgress()
{
    return ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetMapProgress(kChallengeTowerMapId);
}

bool IsUnlocked(MapProgress* _progress, uint32_t _level)
{
    return _progress != nullptr && !_progress->GetLevelProgress(_level)->isLocked;
}

} // namespace

ChallengeTowerMapScreen::ChallengeTowerMapScreen()
    : MapScreenScroller(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()))
{
    SetKind(uint32_t(kScreenId));
    m_unlockTimer.GetExpiryChannel().AddListener(this, &ChallengeTowerMapScreen::OnUnlockTimer);
}

ChallengeTowerMapScreen::~ChallengeTowerMapScreen()
{
    m_unlockTimer.GetExpiryChannel().RemoveListener(this, &ChallengeTowerMapScreen::OnUnlockTimer);
}

void ChallengeTowerMapScreen::GoToWorldMap()
{
    Hud::GetInstance().ShowScreenByClassName("MapScreen");
}

void ChallengeTowerMapScreen::OnTransitionInStarted()
{
    m_state = 1;
    MapScreenScroller::OnTransitionInStarted();
}

void ChallengeTowerMapScreen::OnTransitionInDone()
{
    auto* tower = GetCurrentEventAs<EventChallengeTowerProperties>("Challenge_Tower");
    if (tower == nullptr) {
        // Shown only while the event runs; one that ended in between leaves for the world map.
        Engine::LogError("ChallengeTowerMapScreen: no challenge tower event is running; back to the world map");
        MapScreenScroller::OnTransitionInDone();
        m_pendingAction = kActionWorldMap;
        return;
    }
    m_eventProperties = Engine::SharedPtr<EventProperties>(tower);
    Build(*tower);
    MapScreenScroller::OnTransitionInDone();
    m_state = 2;
}

void ChallengeTowerMapScreen::OnTransitionOutDone()
{
    MapScreenScroller::OnTransitionOutDone();
    Clear();
    m_eventProperties = nullptr;
}

void ChallengeTowerMapScreen::Clear()
{
    for (Engine::SharedPtr<Engine::Node>* container : {&m_tiles, &m_levels, &m_decorations}) {
        if (*container && (*container)->GetParent() != nullptr)
            (*container)->RemoveFromParent();
        *container = nullptr;
    }
    m_unlockTimer.Stop();
    m_mapReader.reset();
}

void ChallengeTowerMapScreen::Build(EventChallengeTowerProperties& _event)
{
    Clear();
    m_mapReader = _event.GetMapReader();
    const float width = float(Engine::GetScreenWidth());
    const float height = float(Engine::GetScreenHeight());
    const float scale = width / kDesignWidth;
    // The tower is centred on the screen's middle; the range is the overhang either way.
    const float overhang = std::fabs((height - kTileCount * kTileHeight * scale) / 2.0f);
    m_maxScrollY = overhang;
    m_minScrollY = -overhang;
    SetScrollRange(m_minScrollY, m_maxScrollY);

    m_tiles = Engine::SharedPtr<Engine::Node>(new Engine::Node());
    AddChild(m_tiles.Get());
    for (int32_t i = 0; i < kTileCount; ++i) {
        auto* tile = new ImageFileIcon(Decimal(i + 1));
        tile->SetExtents(Engine::Rect{-kDesignWidth / 2, -kTileHeight / 2, kDesignWidth / 2, kTileHeight / 2});
        tile->SetFile(m_mapReader->GetTileTexturePath(i + 1), true, kTileFileMode);
        tile->SetPosition(Engine::Vec2(width / 2, height + overhang - kTileHeight / 2 * scale - kTileHeight * scale * i));
        tile->SetScale(scale);
        m_tiles->AddChild(tile);
    }

    m_decorations = Engine::SharedPtr<Engine::Node>(new Engine::Node());
    AddChild(m_decorations.Get());
    for (uint32_t i = 0; i < m_mapReader->GetDecorationCount(); ++i) {
        const ChallengeTowerDecoration decoration = m_mapReader->GetDecoration(i);
        Engine::Node* tile = m_tiles->FindChild(Decimal(decoration.tile));
        if (tile == nullptr) {
            Engine::LogError(("ChallengeTowerMapScreen: decoration " + std::string(decoration.imageName.CStr())
                              + " is on tile " + std::to_string(decoration.tile) + ", which the tower has not")
                                 .c_str());
            continue;
        }
        if (decoration.imageName == kChestImages[0] || decoration.imageName == kChestImages[1])
            continue;
        Engine::TextureDrawer* picture = Engine::TextureDrawer::Create(decoration.imageId, 4.0f, 0, -1, true);
        picture->SetScaleX(decoration.scaleX * scale);
        picture->SetScaleY(decoration.scaleY * scale);
        const Engine::Vec3& at = tile->GetTransform()->GetPosition();
        picture->SetPosition(Engine::Vec2(at.x + decoration.x * scale, at.y + decoration.y * scale));
        m_decorations->AddChild(picture);
    }

    m_levels = Engine::SharedPtr<Engine::Node>(new Engine::Node());
    AddChild(m_levels.Get());
    const bool hard = EventChallengeTowerProperties::IsHardMode();
    const uint32_t levels = m_mapReader->GetLevelCount();
    MapProgress* progress = TowerProgress();
    ChallengeTowerLevelNode* current = nullptr;
    for (uint32_t level = 1; level <= levels; ++level) {
        Engine::Node* tile = m_tiles->FindChild(Decimal(m_mapReader->GetLevelTile(level)));
        if (tile == nullptr) {
            Engine::LogError(("ChallengeTowerMapScreen: level " + std::to_string(level) + " is on tile "
                              + std::to_string(m_mapReader->GetLevelTile(level)) + ", which the tower has not")
                                 .c_str());
            continue;
        }
        // The level files carry the game objective; until they are bound here every node is of
        // the first kind.
        auto* node = new ChallengeTowerLevelNode(int32_t(level), 0);
        node->SetHardMode(hard);
        const Engine::Vec3& at = tile->GetTransform()->GetPosition();
        const Engine::Vec2 offset = m_mapReader->GetLevelPosition(level);
        node->SetPosition(Engine::Vec2(at.x + scale * offset.x, at.y + scale * offset.y));
        node->SetScale(kLevelNodeScale * scale);
        node->GetButton()->m_clickSignal.Connect({this, &ChallengeTowerMapScreen::OnLevelPressed});
        m_levels->AddChild(node);
        if (IsUnlocked(progress, level)) {
            node->Unlock();
            node->SetStars(int32_t(progress->GetLevelProgress(level)->GetStars()));
            current = node;
        } else if (level == 1) {
            m_levelToUnlock = 1;
            m_unlockTimer.Start(kUnlockDelay);
        }
    }
    if (current == nullptr)
        current = dynamic_cast<ChallengeTowerLevelNode*>(m_levels->FindChild("1"));
    if (current != nullptr) {
        current->AddHighlight();
        SetScrollY(height / 2 - current->GetTransform()->GetPosition().y);
    }
}

void ChallengeTowerMapScreen::OnUnlockTimer()
{
    if (MapProgress* progress = TowerProgress())
        progress->GetLevelProgress(m_levelToUnlock)->isLocked = false;
    if (m_levels)
        if (auto* node = dynamic_cast<ChallengeTowerLevelNode*>(m_levels->FindChild(Decimal(m_levelToUnlock))))
            node->Unlock();
}

void ChallengeTowerMapScreen::OnLevelPressed(const Engine::String& _name)
{
    const uint32_t level = uint32_t(std::strtoul(_name.CStr(), nullptr, 10));
    if (!IsUnlocked(TowerProgress(), level))
        return;
    // The info popup is made by name; until its class exists the HUD logs the name it lacks.
    Hud::GetInstance().ShowScreenByClassName("ChallengeTowerLevelInfoScreen");
}

void ChallengeTowerMapScreen::RunPendingAction()
{
    if (m_pendingAction == kActionWorldMap) {
        m_pendingAction = kActionNone;
        GoToWorldMap();
    }
}

bool ChallengeTowerMapScreen::Update()
{
    if (HasFocus() && m_eventProperties && m_eventProperties->GetTimeRemaining() == 0) {
        // Once: the tower is left for good.
        m_eventProperties = nullptr;
        m_pendingAction = kActionNone;
        GoToWorldMap();
    }
    m_unlockTimer.Update(Engine::GetFrameDelta());
    if (IsShown())
        RunPendingAction();
    if (m_state == 2)
        m_state = 3;
    return MapScreenScroller::Update();
}

} // namespace Kelvane::Fizzgrove
