#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Signals/Signal.h"
#include "source/map/model/WorldTileCatalogue.h"
#include "source/map/view/MapLevelGraphicsNode.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class MapDLCRequestor;
class MapImageFile;
class MapProgress;
class MapStreamModel;
class MovablePlayerAvatar;
class TextLabel;
class TileManager;
class WorldDataModel;
struct MapTileInfo;

// The map's view controller as the render view sees it: it hears level clicks and
// holds the player's avatar, whose level is highlighted.
class IWorldRenderViewController : public IMapLevelNodeListener {
public:
    // Null while the map has no avatar.
    virtual MovablePlayerAvatar* GetPlayerAvatar() const = 0;
};

// What the render view reads of the game: the world's levels, the player's progress on
// the world map, who fetches the map's areas and how far the map may be played.
struct WorldRenderSources {
    const WorldDataModel* world = nullptr;
    MapProgress* progress = nullptr;
    // Null: no content service runs, nobody is told which areas are in view.
    MapDLCRequestor* requestor = nullptr;
    // The last level with its area's content installed and released; -1 for no limit.
    int32_t lastReachableLevel = -1;
    bool showHardLevels = false;

    // The running game's: the progress logic's world and player, the content services
    // and the level-release settings.
    static WorldRenderSources FromGame(const MapStreamModel& _model);
};

// Draws the scrolling world map: binds a pooled tile view to each map tile near the
// visible part, with its picture, level markers and decorations, releases the ones that
// scrolled away, bounds the scrolling below the last playable tile and tells the tile
// streamer and the area requester what is in view. Map units are 768 wide; tile i is
// centred at (0, -450 i) and a larger scroll offset shows higher tiles.
class WorldRenderView : public Crosslane_Legacy::SignalListener {
public:
    static constexpr uint32_t kCloudPictureId = 0x47A581CD;
    static constexpr uint32_t kAttractAnimationId = 0x0FBFE1AA;
    static constexpr float kParallaxFactor = 0.2f;

    struct ParallaxDecoration {
        Engine::SharedPtr<Engine::Node> node;
        float baseY = 0.0f;
        float factor = kParallaxFactor;
    };

    struct TileView {
        explicit TileView(TileManager* _streamer);
        ~TileView();
        void Bind(const MapTileInfo* _tile);
        void ClearParallax();
        void UpdateParallax(float _scroll);

        MapWidget* tileWidget = nullptr;
        Engine::SharedPtr<Engine::Node> cloudNode;
        Engine::SharedPtr<Engine::Node> levelNode;
        Engine::SharedPtr<Engine::Node> parallaxNode;
        Engine::SharedPtr<Engine::Node> decorationNode;
        Engine::SharedPtr<MapImageFile> image;
        int32_t tileIndex = -1;
        Engine::Vec2 position{0.0f, 0.0f};
        Engine::Vec2 size{0.0f, 0.0f};
        std::map<uint32_t, MapLevelGraphicsNode*> levelNodes;
        std::vector<std::unique_ptr<ParallaxDecoration>> parallaxDecorations;
    };

    // The model and the controller are not owned and must outlive the view.
    WorldRenderView(IWorldRenderViewController* _controller, const MapStreamModel* _model,
                    const WorldRenderSources& _sources);
    ~WorldRenderView();
    WorldRenderView(const WorldRenderView&) = delete;
    WorldRenderView& operator=(const WorldRenderView&) = delete;

    void AttachTo(Engine::Node* _host);
    void Detach();
    // Clamped to 0.1 - bottomInset .. -scrollLimit.
    void SetScroll(float _y);
    // Map units the map's bottom may rise above the screen's bottom, so what a bar
    // covers there can be scrolled into view. A map scrolled to its bottom stays there,
    // rising and falling with the bar, so nothing below the map is ever uncovered.
    void SetBottomInset(float _units);
    float GetBottomInset() const { return m_bottomInset; }
    // _delta in screen pixels; a positive one moves the map up the screen.
    void ScrollBy(float _delta);
    // Binds the view around the tile and queues its tiles, decoding none: the map is built
    // behind the loading overlay, whose frames decode them one at a time (the streamer's
    // LoadNext); DecodeTilesInView before its first own frame takes what is left.
    void CentreOnTile(int32_t _tileIndex);
    // The streaming pass, which also decodes one queued tile; cheap while the offset is unchanged.
    void UpdateVisibleTiles();
    // The tiles in view decoded now, those still queued.
    void DecodeTilesInView();
    void UpdateParallax(float _scroll);

    TileView* FindTileViewOfLevel(uint32_t _levelNumber) const;
    // The level's marker node while its tile is on screen; null otherwise.
    MapLevelGraphicsNode* GetLevelGraphicsNode(uint32_t _levelNumber) const;
    // Redraws the level's marker from its progress record when it is on screen.
    // The handler of the level-unlocked event; the map number is not used.
    void RefreshLevelGraphicsNode(int32_t _mapId, uint32_t _levelNumber) const;

    float GetScroll() const { return m_scrollPosition.y; }
    float GetScrollLimit() const { return m_scrollLimit; }
    float GetScale() const { return m_scale; }
    int32_t GetLastReachableLevel() const { return m_lastReachableLevel; }
    const std::vector<TileView*>& GetActiveTileViews() const { return m_activeTileViews; }
    size_t GetPoolSize() const { return m_tileViewPool.size(); }
    TileManager& GetTileStreamer() { return *m_tileStreamer; }
    Engine::Node* GetAvatarLayer() const { return m_avatarLayer.Get(); }
    // The layer drawn directly below the avatar's.
    Engine::Node* GetLayerBelowAvatar() const { return m_cloudLayer.Get(); }
    Engine::Node* GetMapRoot() const { return m_mapRoot.Get(); }

    // Emitted after each tile view has been filled.
    Crosslane_Legacy::Signal0 m_tileViewBuilt;

private:
    void InitScrollLimit();
    void SetScrollLimitFromTile(const MapTileInfo& _tile);
    // Asks for the tiles under the scroll offset and binds tile views to them.
    void BindTilesInView();
    TileView* FindOrCreateFreeTileView();
    void FillTileView(TileView& _view);
    bool IsHighlighted(uint32_t _levelNumber) const;
    void RefreshHighlights();

    const MapStreamModel* m_model;
    float m_bottomInset = 0.0f;
    WorldRenderSources m_sources;
    IWorldRenderViewController* m_controller;
    Engine::Node* m_hostParent = nullptr;
    Engine::SharedPtr<Engine::Node> m_tileImageRoot;
    Engine::SharedPtr<Engine::Node> m_scrollNode;
    Engine::SharedPtr<Engine::Node> m_mapRoot;
    Engine::SharedPtr<Engine::Node> m_avatarLayer;
    Engine::SharedPtr<Engine::Node> m_cloudLayer;
    Engine::SharedPtr<Engine::Node> m_decorationLayer;
    Engine::SharedPtr<Engine::Node> m_levelLayer;
    Engine::SharedPtr<Engine::Node> m_parallaxLayer;
    Engine::SharedPtr<TextLabel> m_comingSoonLabel;
    float m_lastScrollY = 1.1754944e-38f;
    int32_t m_viewFirst = 0; // the tiles the last pass asked for
    int32_t m_viewLast = -1;
    bool m_decodeInView = true;
    float m_layerScale = 1.0f;
    float m_scale = 1.0f;
    int32_t m_firstComingSoonTile = 2147483647;
    int32_t m_lastReachableLevel = -1;
    float m_scrollLimit = 0.0f;
    Engine::Vec2 m_scrollPosition{0.0f, 0.0f};
    Engine::Vec2 m_screenSizePoints{0.0f, 0.0f};
    WorldTileCatalogue m_catalogue;
    std::unique_ptr<TileManager> m_tileStreamer;
    std::vector<std::unique_ptr<TileView>> m_tileViewPool;
    std::vector<TileView*> m_activeTileViews;
};

} // namespace Kelvane::Fizzgrove
