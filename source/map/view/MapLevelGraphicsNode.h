#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/gui/Widget.h"

#include <cstdint>

namespace Kelvane::Engine {
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class FlashPlayerNodeMapLevel;
class FlashPlayerNodeMapNodeAttract;
class LevelProgress;
class MapDescriptionLevel;
class MapPicture;
struct LevelTileInfo;

// What the map's controller hears from the map's touchable widgets.
class IMapLevelNodeListener {
public:
    virtual ~IMapLevelNodeListener() = default;
    virtual void OnLevelNodeClicked(int32_t _mapId, uint32_t _areaId, uint32_t _levelNumber) = 0;
};

// A touchable widget of the world map; the map's touch handler calls the hooks.
class MapWidget : public Widget {
    KELVANE_CLASS(MapWidget, Widget)

public:
    explicit MapWidget(const Engine::String& _name) : Widget(_name) {}
    virtual void OnTapped() {}
    virtual void OnTouchCancelled() {}
    virtual void OnTouchDown() {}
};

// One level marker of the world map: the level's picture by game objective, locked or
// unlocked, its stars, the special-bird badge, its number, the attract animation while
// it is the player's level and the win-streak wings.
class MapLevelGraphicsNode : public MapWidget, public Engine::FlashPlayerNode::IAnimationListener {
    KELVANE_CLASS(MapLevelGraphicsNode, MapWidget)

public:
    static constexpr uint32_t kLevelAnimationId = 0x56A4105D;
    static constexpr uint32_t kAttractAnimationId = 0x0FBFE1AA;
    static constexpr uint32_t kHardLevelAnimationId = 0x06E1C58C;
    static constexpr uint32_t kBadgeId = 0xADD9BCF0;
    static constexpr uint32_t kLabelFontId = 0xB991B469;
    static constexpr uint32_t kBurstEffectId = 0x99B972D2;
    static constexpr uint32_t kWingAnimationIds[2] = {0xB490B58B, 0xD222275E};
    static constexpr const char* kWingsSkeleton = "Event_Win_Streak/Spine_WinStreak_MapWings";
    static constexpr int32_t kClickSound = 173;
    static constexpr int32_t kRevealSound = 288;

    // The picture of a level of that game objective, unlocked or locked.
    static uint32_t GetLevelPictureId(int32_t _gameObjective, bool _locked);
    // The star plate for that number of stars; 0 hides the plate (shown ones only 1 to 3).
    static uint32_t GetStarPlateId(uint32_t _stars, bool& _shown);
    // The wing skin for streak s at progress f: "Paper", "Bronze", "Silver" or "Gold".
    static const char* GetWingSkin(int32_t _streak, float _progress);

    // _progress is required; the listener may be null.
    MapLevelGraphicsNode(const LevelTileInfo* _levelTile, const MapDescriptionLevel* _description,
                         LevelProgress* _progress, IMapLevelNodeListener* _listener, bool _showHardLevels);
    ~MapLevelGraphicsNode() override;

    void RefreshState();
    void SetHighlighted(bool _highlighted);
    bool IsHighlighted() const { return m_highlighted; }
    void AttachAttract();
    void DetachAttract();
    void Show();
    uint32_t GetLevelNumber() const;

    void OnTouchDown() override;
    void OnTouchCancelled() override;
    void OnTapped() override;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;
    bool Update() override;

    // Shows wings for streak s at progress f while _active and 0 <= f <= 1, else removes them.
    void UpdateWings(bool _active, int32_t _streak, float _progress);
    // The wings, named by their skin; null when none.
    Engine::Node* GetWings() const { return m_wingsNode; }

    MapPicture* GetPicture() const { return m_picture.Get(); }
    MapPicture* GetStarPlate() const { return m_starPlate.Get(); }
    uint32_t GetPictureId() const { return m_pictureId; }
    bool IsBurstPending() const { return m_burstPending; }
    // The particle burst of the unlock, while it has one; its description file and picture.
    Engine::ParticleEffectSet* GetBurst() const { return m_burst; }
    static constexpr const char* kBurstFile = "effects/fx_map_level_burst.itx";
    static constexpr uint32_t kBurstParticleId = 0x4E7B1C90;
    static constexpr int32_t kBurstEmitMs = 1000;
    bool IsAttractAttached() const { return m_attractAttached; }
    float GetScale() const { return m_scale; }

private:
    void StartBurst();
    Engine::Rect NodeRect() const;

    IMapLevelNodeListener* m_listener;
    const LevelTileInfo* m_levelTile;
    const MapDescriptionLevel* m_description;
    LevelProgress* m_progress;
    Engine::SharedPtr<Engine::Node> m_badgeHolder;
    Engine::Node* m_wingsNode = nullptr;
    Engine::SharedPtr<MapPicture> m_picture;
    Engine::SharedPtr<MapPicture> m_starPlate;
    Engine::SharedPtr<MapPicture> m_badge;
    Engine::SharedPtr<FlashPlayerNodeMapLevel> m_levelAnimation;
    Engine::SharedPtr<FlashPlayerNodeMapNodeAttract> m_attract;
    uint32_t m_pictureId = 0xD5719662;
    bool m_burstPending = false;
    Engine::ParticleEffectSet* m_burst = nullptr; // a child of the picture
    bool m_attractAttached = false;
    bool m_highlighted = false;
    bool m_hardLevel = false;
    int32_t m_levelKind = 0;
    float m_scale = 1.0f;
};

} // namespace Kelvane::Fizzgrove
