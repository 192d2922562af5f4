/*
 * Builds and runs one level marker of the world map out of child nodes: picture, star plate,
 * badge, number, level animation, attract animation and wings. The constructor assembles them
 * hidden and ends in RefreshState, which reads the level's progress and chooses the pictures; Show
 * then makes the marker visible. From there Update settles whether the plain picture is seen and
 * whether wings are present, while the touch hooks scale the marker and pass a tap to the
 * listener. Refreshing an unlocked level leaves a pending flag, which OnAnimationFinished uses up
 * by starting a particle burst.
 */
#include "source/map/view/MapLevelGraphicsNode.h"

#include "engine/IO/FileUtils.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/game/Characters/FlashPlayerNodeMapMarkers.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/MapPicture.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kWorldMapId = 1;
constexpr int32_t kPlayOnce = 5;
constexpr int32_t kLoop = 2;
constexpr int32_t kLoopForever = 2147483647;
const Engine::String kLabelName("label_num");

struct PicturePair {
    uint32_t unlocked;
    uint32_t locked;
};
// The index is the game objective, 0 to 5. Entry 0 also stands in for an objective outside that
// range, so it must stay filled.
constexpr PicturePair kPictures[] = {{0xD5719662, 0x05FB0519}, {0x3A84AE50, 0x9EA43DB9}, {0x6E6C52B1, 0x2E8FF318},
                                     {0x39E4955C, 0x54052986}, {0x600E06FD, 0xA0EA03CC}, {0x9D1B91EA, 0x94D27114}};

} // namespace

// Objective 2 gives 0x6E6C52B1 unlocked and 0x2E8FF318 locked; objective 9 or -1 falls back to the
// first pair.
uint32_t MapLevelGraphicsNode::GetLevelPictureId(int32_t _gameObjective, bool _locked)
{
    const PicturePair& pair = _gameObjective >= 0 && _gameObjective <= 5 ? kPictures[_gameObjective] : kPictures[0];
    return _locked ? pair.locked : pair.unlocked;
}

// The plates for 1, 2 and 3 stars have consecutive ids, so the count is added to a base one below
// the first: 3 stars give 0x3EAAD8B7. Any other count returns the one-star id with _shown false,
// so the caller still has a usable id for the plate it hides.
uint32_t MapLevelGraphicsNode::GetStarPlateId(uint32_t _stars, bool& _shown)
{
    _shown = _stars >= 1 && _stars <= 3;
    return _shown ? 0x3EAAD8B4 + _stars : 0x3EAAD8B5;
}

// Progress adds up to four steps to the streak and the sum is clamped to the four skins. Streak 0
// at 0.3 gives 0 + 1, "Bronze"; streak 1 at 0.5 gives 1 + 2, "Gold"; streak 3 stays "Gold" at any
// progress from 0 to 1.
const char* MapLevelGraphicsNode::GetWingSkin(int32_t _streak, float _progress)
{
    static const char* const kSkins[] = {"Paper", "Bronze", "Silver", "Gold"};
    const int32_t index = std::clamp(_streak + int32_t(4.0f * _progress), 0, 3);
    return kSkins[index];
}

// The tile, description, progress and listener are kept as plain pointers, so they must outlive
// the marker. A null _description is accepted and counts as objective 0 and not a hard level, but
// _levelTile is read at once and must not be null.
MapLevelGraphicsNode::MapLevelGraphicsNode(const LevelTileInfo* _levelTile, const MapDescriptionLevel* _description,
                                           LevelProgress* _progress, IMapLevelNodeListener* _listener,
                                           bool _showHardLevels)
    : MapWidget(Engine::String(""))
    , m_listener(_listener)
    , m_levelTile(_levelTile)
    , m_description(_description)
    , m_progress(_progress)
    , m_hardLevel(_showHardLevels && _description != nullptr && _description->IsHardLevel())
    , m_levelKind(_description != nullptr ? _description->GetGameObjective() : 0)
{
    SetPosition(_levelTile->position);
    SetSize(_levelTile->size);
    const Engine::Rect rect = NodeRect();
    const float halfHeight = _levelTile->size.y / 2.0f;

    m_picture = Engine::SharedPtr<MapPicture>(new MapPicture(_levelTile->imageId, rect));
    m_picture->SetVisible(false);
    AddChild(m_picture.Get());

    // Without the timeline m_levelAnimation stays empty, which is why RefreshState tests it before
    // use. The animation reports its end to this node.
    if (Engine::FlashAnimationData* data = FindMapTimeline(kLevelAnimationId)) {
        m_levelAnimation = Engine::SharedPtr<FlashPlayerNodeMapLevel>(
            new FlashPlayerNodeMapLevel(data, _levelTile->imageId, kPlayOnce, this));
        m_levelAnimation->SetVisible(false);
        m_levelAnimation->SetPosition(Engine::Vec2(1.0f, -2.0f));
        AddChild(m_levelAnimation.Get());
    }

    // The empty rectangle keeps the plate at its own size, which the next line needs to place it.
    // For a tile 100 high and a plate 40 high, y is 20 + 50 - 5 = 65, so the plate's top edge
    // overlaps the tile's lower edge by 5 units.
    m_starPlate = Engine::SharedPtr<MapPicture>(new MapPicture(0x3EAAD8B5, Engine::Rect{0, 0, 0, 0}));
    m_starPlate->SetPosition(Engine::Vec2(0.0f, m_starPlate->GetRegionSize().y / 2.0f + halfHeight - 5.0f));
    AddChild(m_starPlate.Get());

    m_badge = Engine::SharedPtr<MapPicture>(new MapPicture(kBadgeId, Engine::Rect{0, 0, 0, 0}));
    m_badge->SetPosition(Engine::Vec2(0.0f, -halfHeight));
    m_badge->SetVisible(_progress->specialBirdFlags != 0);
    // The badge sits in a holder of its own so that AttachAttract can move it in the child order
    // without touching the badge's position or visibility.
    m_badgeHolder = Engine::SharedPtr<Engine::Node>(new Engine::Node());
    m_badgeHolder->AddChild(m_badge.Get());
    AddChildFirst(m_badgeHolder.Get());

    if (m_hardLevel) {
        if (Engine::FlashAnimationData* data = FindMapTimeline(kHardLevelAnimationId))
            m_picture->AddChild(new Engine::FlashPlayerNode(data, kLoop, nullptr, true));
    }

    // Level number 0 gets no label, so code that looks the label up by name must accept null.
    if (_levelTile->levelNumber != 0) {
        auto* label = new TextLabel(kLabelName, Engine::String(std::to_string(_levelTile->levelNumber).c_str()),
                                    kLabelFontId, TextLabel::kCentre);
        label->SetPosition(Engine::Vec2(0.0f, halfHeight - 10.0f));
        label->SetScale(0.85f);
        AddChild(label);
    }

    // The marker starts hidden and stays so until Show is called. RefreshState comes last because
    // it uses the star plate and picture made above.
    SetVisible(false, false);
    RefreshState();
}

MapLevelGraphicsNode::~MapLevelGraphicsNode() = default;

Engine::Rect MapLevelGraphicsNode::NodeRect() const
{
    const Engine::Vec2 half = m_levelTile->size * 0.5f;
    return Engine::Rect{-half.x, -half.y, half.x, half.y};
}

uint32_t MapLevelGraphicsNode::GetLevelNumber() const
{
    return m_levelTile->levelNumber;
}

// Can be called again whenever the level's progress changes. A locked level hides its stars
// whatever their count, and leaves m_pictureId at the last unlocked picture, because that id is
// what the attract animation shows. An unlocked level stores its picture, passes it to an attached
// attract animation and arms the burst.
void MapLevelGraphicsNode::RefreshState()
{
    if (m_progress == nullptr)
        return;
    bool plateShown = false;
    m_starPlate->SetPicture(GetStarPlateId(m_progress->GetStars(), plateShown));
    m_starPlate->SetVisible(plateShown);
    const bool locked = m_progress->IsLocked();
    const uint32_t pictureId = GetLevelPictureId(m_levelKind, locked);
    if (locked) {
        m_starPlate->SetVisible(false);
    } else {
        m_burstPending = true;
        m_pictureId = pictureId;
        if (m_attract)
            m_attract->SetMarkerTexture(pictureId);
    }
    m_picture->SetPicture(pictureId);
    m_picture->SetRect(NodeRect());
    if (m_levelAnimation)
        m_levelAnimation->SetMarkerTexture(pictureId);
    if (Engine::Node* label = FindDescendant(kLabelName))
        label->SetVisible(true);
}

// Wings built before the highlight include the skeleton, which a highlighted marker must not have.
// They are dropped here, and the next Update with an active streak builds them again without it.
void MapLevelGraphicsNode::SetHighlighted(bool _highlighted)
{
    m_highlighted = _highlighted;
    if (_highlighted && m_wingsNode != nullptr) {
        m_wingsNode->RemoveFromParent();
        m_wingsNode = nullptr;
    }
}

// Does nothing when already attached or when the timeline is not loaded; in the second case the
// flag stays false and a later call tries again.
void MapLevelGraphicsNode::AttachAttract()
{
    if (m_attractAttached)
        return;
    Engine::FlashAnimationData* data = FindMapTimeline(kAttractAnimationId);
    if (data == nullptr)
        return;
    m_attract = Engine::SharedPtr<FlashPlayerNodeMapNodeAttract>(
        new FlashPlayerNodeMapNodeAttract(data, 0x600E06FD, kLoop, nullptr));
    m_attract->ShowHardLevelMarker(m_hardLevel);
    AddChildFirst(m_attract.Get());
    m_attract->SetMarkerTexture(m_pictureId);
    // The attract animation was just put first, ahead of the badge. Taking the badge holder out
    // and adding it first again restores its place at the front of the child order; m_badgeHolder
    // keeps the node alive in between.
    RemoveChild(m_badgeHolder.Get());
    AddChildFirst(m_badgeHolder.Get());
    m_attractAttached = true;
}

void MapLevelGraphicsNode::DetachAttract()
{
    if (!m_attractAttached)
        return;
    RemoveChild(m_attract.Get());
    m_attract = Engine::SharedPtr<FlashPlayerNodeMapNodeAttract>();
    m_attractAttached = false;
}

void MapLevelGraphicsNode::Show()
{
    SetVisible(true, true);
    m_picture->SetVisible(true);
}

void MapLevelGraphicsNode::OnTouchDown()
{
    m_scale = 0.9f;
    SetScale(m_scale);
}

void MapLevelGraphicsNode::OnTouchCancelled()
{
    m_scale = 1.0f;
    SetScale(m_scale);
}

// A tap ends the press, so the scale set by OnTouchDown is put back here too. Without a listener
// there is neither a report nor a click sound.
void MapLevelGraphicsNode::OnTapped()
{
    m_scale = 1.0f;
    SetScale(m_scale);
    if (m_listener == nullptr)
        return;
    m_listener->OnLevelNodeClicked(kWorldMapId, MapStreamModel::GetAreaId(*m_levelTile), GetLevelNumber());
    if (Button::s_playSound != nullptr)
        Button::s_playSound(kClickSound);
}

// Swaps the finished animation for the still picture, then fires the burst armed by RefreshState.
// Clearing the flag keeps a second finish from starting another burst until the next refresh of an
// unlocked level.
void MapLevelGraphicsNode::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    _node->SetVisible(false);
    m_picture->SetVisible(true);
    if (Button::s_playSound != nullptr)
        Button::s_playSound(kRevealSound);
    if (m_burstPending) {
        StartBurst();
        m_burstPending = false;
    }
}

void MapLevelGraphicsNode::StartBurst()
{
    // Read once: many markers share it. A missing file is logged by the reader and
    // leaves the map without bursts.
    static Engine::ParticleEffectDesc desc;
    static const bool read = ParticleEffectLibrary::ReadDescription(kBurstFile, desc);
    if (!read)
        return;
    if (m_burst != nullptr)
        m_burst->RemoveFromParent();
    m_burst = new Engine::ParticleEffectSet("map_level_burst", ToParticlePoint(Engine::Vec2(0.0f, 0.0f)), desc,
                                            kBurstParticleId, true, Engine::Vec2(0.0f, -1.0f),
                                            ParticleEffectLibrary::GetParticleScale());
    m_burst->SetVisible(true);
    m_burst->m_emitting = true;
    m_burst->m_emitTimeLeft = kBurstEmitMs;
    m_picture->AddChild(m_burst);
}

// The picture's visibility is set again at each call and overrides Show: it is hidden while the
// attract animation is attached. Streak states 0 and -1, or no manager, take the wings away.
// Existing wings are left as they are, so streak and progress are read only when wings have to be
// built.
bool MapLevelGraphicsNode::Update()
{
    m_picture->SetVisible(!m_attractAttached);
    const WinStreakManager* streak = WinStreakManager::Find();
    const bool active = streak != nullptr && streak->GetState() != 0 && streak->GetState() != -1;
    if (!active) {
        UpdateWings(false, 0, 0.0f);
    } else if (m_wingsNode == nullptr) {
        UpdateWings(true, streak->GetStreakCount(), streak->GetRewardTierProgress(GetLevelNumber()));
    }
    return true;
}

void MapLevelGraphicsNode::UpdateWings(bool _active, int32_t _streak, float _progress)
{
    // The range test is written as a negation so that a progress that is not a number also fails
    // it and removes the wings.
    if (!_active || !(_progress >= 0.0f && _progress <= 1.0f)) {
        if (m_wingsNode != nullptr) {
            m_wingsNode->RemoveFromParent();
            m_wingsNode = nullptr;
        }
        return;
    }
    if (m_wingsNode != nullptr)
        return;
    m_wingsNode = new Engine::Node();
    // The skin becomes the node's name, so the chosen skin can be read back through GetWings.
    m_wingsNode->SetName(Engine::String(GetWingSkin(_streak, _progress)));
    AddChildFirst(m_wingsNode);
    for (const uint32_t id : kWingAnimationIds) {
        Engine::FlashAnimationData* data = GetLoadedTimeline(id);
        if (data == nullptr)
            continue;
        auto* wing = new Engine::FlashPlayerNode(data, kLoop, nullptr, true);
        // The timeline wings are fully opaque up to progress 0.35 and then fade: 0.6 gives alpha
        // 0.75 and 1.0 gives 0.35.
        wing->SetAlpha(std::min(1.35f - _progress, 1.0f));
        m_wingsNode->AddChild(wing);
    }
    if (m_highlighted)
        return;
    // The skeleton is content of a pack that may be missing: no file, no skeletal wings.
    if (!Engine::FileUtils::FileExists(std::string("spine_assets/") + kWingsSkeleton + ".skel"))
        return;
    auto* group = new Engine::SpineGroup();
    group->AddSkeleton(kWingsSkeleton, kWingsSkeleton, Engine::Vec2(0.0f, 0.0f), nullptr, 1.0f);
    if (Engine::SpineObject* wings = group->GetSkeleton(kWingsSkeleton)) {
        wings->SetSkin(GetWingSkin(_streak, _progress));
        wings->PlayAnimation(0, kLoopForever, {});
        wings->SetProgress(_progress);
    }
    group->SetScale(0.5f);
    group->SetPositionY(-50.0f);
    m_wingsNode->AddChild(group);
}

} // namespace Kelvane::Fizzgrove
