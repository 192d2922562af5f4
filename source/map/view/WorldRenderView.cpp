/*
 * Draws the scrolling world map with a small pool of tile views that are reused as the player
 * moves. SetScroll clamps and stores the position; UpdateVisibleTiles then works out which tiles
 * the screen covers, frees the views outside that range and binds and fills views for the new
 * ones. Each view spreads its nodes over shared layers, so that levels, decorations and clouds of
 * all tiles keep one order. Tile indexes count from 0 in the model and from 1 in the tile
 * streamer, hence the + 1 at each call to it.
 */
#include "source/map/view/WorldRenderView.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Core/Random.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/TileManager.h"
#include "source/gui/TextLabel.h"
#include "source/map/AnimatedDecorations.h"
#include "source/map/MapAvatar.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/MapDLCRequestor.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/MapImageFile.h"
#include "source/map/view/MapPicture.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kMapId = 1;
constexpr float kTileHeight = MapStreamModel::kTileHeight;
// The scroll offset that puts the map's bottom on the screen's bottom.
constexpr float kLowestScroll = 0.1f;
// Map units within which a view counts as scrolled to its bottom.
constexpr float kBottomSlack = 0.5f;
constexpr int32_t kDecorationPlayMode = 2;
// Where "Coming Soon" stands in the first tile without levels, down from its middle as a share of
// its height: on the lower cloud bank, below the top bar where the map stops scrolling.
constexpr float kComingSoonDrop = 0.4f;


// Both ends of the run are included, which makes eight ids, and two single ids follow. Pictures
// with these ids go to the parallax layer instead of the decoration layer.
bool IsParallaxDecoration(uint32_t _sourceId)
{
    return (_sourceId >= 0xEEADD048 && _sourceId <= 0xEEADD04F) || _sourceId == 0x8D0D41A9 || _sourceId == 0x8D0D41AA;
}

// A node without a transform counts as standing at 0.
float NodeY(Engine::Node* _node)
{
    return _node->GetTransform() != nullptr ? _node->GetTransform()->GetPosition().y : 0.0f;
}

Engine::SharedPtr<Engine::Node> NewNode()
{
    return Engine::SharedPtr<Engine::Node>(new Engine::Node());
}

} // namespace

// Collects what the view needs from the game's singletons and services. The requestor and the
// level progress can be null in the result; the view tests both before use.
WorldRenderSources WorldRenderSources::FromGame(const MapStreamModel& _model)
{
    WorldRenderSources sources;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    sources.world = &logic.GetWorldDataModel();
    sources.progress = logic.GetPlayer()->GetWorldProgress().GetMapProgress(kMapId);
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    sources.requestor = services->GetService<MapDLCRequestor>();
    const int32_t released = LevelReleaseManager::GetInstance()->GetMaxLevel();
    // Without the content service the model's own last installed level is used.
    MapDLCManager* content = services->GetService<MapDLCManager>();
    const uint32_t installed = content != nullptr ? content->GetLastInstalledLevel() : uint32_t(_model.GetLastInstalledLevel());
    // Compared as unsigned numbers, so "no limit" (-1) never wins.
    sources.lastReachableLevel = int32_t(std::min(uint32_t(released), installed));
    sources.showHardLevels = LevelReleaseManager::GetInstance()->ShowHardLevels();
    return sources;
}

WorldRenderView::TileView::TileView(TileManager* _streamer)
    : cloudNode(NewNode())
    , levelNode(NewNode())
    , parallaxNode(NewNode())
    , decorationNode(NewNode())
    , image(new MapImageFile(_streamer))
{
}

// The nodes hang in layers that belong to the map view, so they are taken out of them when the
// tile view goes.
WorldRenderView::TileView::~TileView()
{
    for (Engine::Node* node : {cloudNode.Get(), levelNode.Get(), parallaxNode.Get(), decorationNode.Get(),
                               static_cast<Engine::Node*>(image.Get())})
        node->RemoveFromParent();
}

// Null frees the view: its children go, and index -1 marks it for FindOrCreateFreeTileView. The
// level table holds plain pointers to children of levelNode, so it is cleared together with them.
// Binding a tile sets only place, size and image; FillTileView must follow to supply the contents.
void WorldRenderView::TileView::Bind(const MapTileInfo* _tile)
{
    if (_tile == nullptr) {
        image->ClearTile();
        tileIndex = -1;
        decorationNode->RemoveAllChildren();
        levelNode->RemoveAllChildren();
        cloudNode->RemoveAllChildren();
        levelNodes.clear();
        tileWidget = nullptr;
        ClearParallax();
        return;
    }
    tileIndex = _tile->index;
    position = _tile->position;
    size = _tile->size;
    // Only the image, cloud and level nodes are moved to the tile. The decoration and parallax
    // nodes stay at the origin, so what they hold needs map coordinates.
    image->SetPosition(position);
    cloudNode->SetPosition(position);
    levelNode->SetPosition(position);
    image->SetSize(size);
    image->SetTileNumber(_tile->index + 1);
}

void WorldRenderView::TileView::ClearParallax()
{
    parallaxDecorations.clear();
    parallaxNode->RemoveAllChildren();
}

// Shifts each decoration from its base height by a share of the distance between the scroll and
// the node's height. With base -500, factor 0.1, the node at -500 and scroll 600, y becomes -500 +
// 0.1 * 100 = -490.
void WorldRenderView::TileView::UpdateParallax(float _scroll)
{
    for (const auto& decoration : parallaxDecorations) {
        const float y = decoration->baseY + decoration->factor * (_scroll - std::fabs(NodeY(decoration->node.Get())));
        decoration->node->SetPositionY(y);
    }
}

WorldRenderView::WorldRenderView(IWorldRenderViewController* _controller, const MapStreamModel* _model,
                                 const WorldRenderSources& _sources)
    : m_model(_model)
    , m_sources(_sources)
    , m_controller(_controller)
    , m_lastReachableLevel(_sources.lastReachableLevel)
{
    // The catalogue is filled first because the streamer is built with a pointer to it. That
    // pointer also means m_catalogue must live as long as the streamer.
    m_model->FillTileCatalogue(m_catalogue);
    m_tileStreamer = std::make_unique<TileManager>(1, m_model->GetTileCount(), &m_catalogue);
    auto* label = new TextLabel(Engine::String("comingSoon"), Engine::String("Coming Soon"),
                                Engine::String("Coming Soon"), TextLabel::kFontIdStyle, TextLabel::kCentre);
    m_comingSoonLabel = Engine::SharedPtr<TextLabel>(label);
    label->SetColour(Engine::Colour(uint8_t(46), uint8_t(91), uint8_t(153)));
    label->SetShadowColour(Engine::Colour(uint8_t(194), uint8_t(206), uint8_t(242)));
    label->SetShadowOffset(Engine::Vec2(2.0f, 2.0f));
    label->SetScale(1.2f);
    InitScrollLimit();
}

// The tile views go first, while the streamer their images were created with and the layers
// holding their nodes still exist.
WorldRenderView::~WorldRenderView()
{
    m_tileViewPool.clear();
    if (m_scrollNode)
        m_scrollNode->RemoveFromParent();
    if (m_mapRoot)
        m_mapRoot->RemoveFromParent();
    m_comingSoonLabel->RemoveFromParent();
}

void WorldRenderView::InitScrollLimit()
{
    m_screenSizePoints = Engine::Vec2(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()));
    m_scale = float(Engine::GetScreenWidth()) / MapStreamModel::kTileWidth;
    // When the model has no tile for the last reachable level, the scroll limit keeps its initial
    // value.
    if (const MapTileInfo* tile = m_model->GetScrollLimitTile(m_lastReachableLevel))
        SetScrollLimitFromTile(*tile);
    // The image root is made here and not in AttachTo, because tile views can be created, and add
    // their images to it, before the map is attached.
    m_tileImageRoot = NewNode();
}

// Makes _tile the topmost one that can be reached. The limit is the visible height in map units
// less the height of all tiles up to this one, and SetScroll uses its negative: for index 9 the
// scroll ends at ten tile heights less one screen, where the tile's top meets the screen's top.
void WorldRenderView::SetScrollLimitFromTile(const MapTileInfo& _tile)
{
    m_scale = float(Engine::GetScreenWidth()) / MapStreamModel::kTileWidth;
    m_scrollLimit = float(Engine::GetScreenHeight()) / m_scale - kTileHeight * float(_tile.index + 1);
}

// Builds the root, the scroll node and new layers below _host, then hangs the nodes of already
// pooled views into them. The root scales map units to pixels and puts the map's origin half a
// tile above the bottom of the screen, in the middle of its width.
void WorldRenderView::AttachTo(Engine::Node* _host)
{
    m_hostParent = _host;
    m_mapRoot = NewNode();
    m_mapRoot->SetScale(m_scale);
    m_mapRoot->SetPosition(Engine::Vec2(float(Engine::GetScreenWidth()) * 0.5f,
                                        float(Engine::GetScreenHeight()) - kTileHeight / 2.0f * m_scale));
    _host->AddChild(m_mapRoot.Get());
    m_scrollNode = NewNode();
    m_mapRoot->AddChild(m_scrollNode.Get());
    m_scrollNode->AddChild(m_tileImageRoot.Get());
    // The order of this list is the child order of the layers, after the tile images: decorations,
    // levels, parallax, clouds, avatar.
    for (Engine::SharedPtr<Engine::Node>* layer :
         {&m_decorationLayer, &m_levelLayer, &m_parallaxLayer, &m_cloudLayer, &m_avatarLayer}) {
        *layer = NewNode();
        m_scrollNode->AddChild(layer->Get());
    }
    for (const auto& view : m_tileViewPool) {
        m_tileImageRoot->AddChild(view->image.Get());
        m_decorationLayer->AddChild(view->decorationNode.Get());
        m_levelLayer->AddChild(view->levelNode.Get());
        m_parallaxLayer->AddChild(view->parallaxNode.Get());
        m_cloudLayer->AddChild(view->cloudNode.Get());
    }
    // Scrolling done before the map was attached was only stored, so it is applied now.
    m_scrollNode->SetPosition(m_scrollPosition);
    m_scrollNode->SetScale(m_layerScale);
}

// Takes the image root out of the old scroll node so that a later AttachTo can add it to a new
// one. Calling it while not attached does nothing.
void WorldRenderView::Detach()
{
    if (m_hostParent == nullptr)
        return;
    m_scrollNode->RemoveChild(m_tileImageRoot.Get());
    m_hostParent->RemoveChild(m_mapRoot.Get());
    m_hostParent = nullptr;
}

// The lower bound falls by the bottom inset, so an inset of 50 allows scrolling down to -49.9. The
// upper bound is applied last and wins if the two cross, as on a map shorter than the screen.
void WorldRenderView::SetScroll(float _y)
{
    float y = std::max(_y, kLowestScroll - m_bottomInset);
    y = std::min(y, -m_scrollLimit);
    m_scrollPosition = Engine::Vec2(0.0f, y);
    if (m_scrollNode)
        m_scrollNode->SetPosition(m_scrollPosition);
    UpdateParallax(y);
}

// A view resting at the bottom follows the new inset, any other keeps its place within the limits.
// Going from inset 0 to 40 at scroll 0.1 moves to -39.9, while at scroll 200 it stays at 200.
// Negative insets count as 0.
void WorldRenderView::SetBottomInset(float _units)
{
    const float inset = std::max(_units, 0.0f);
    if (inset == m_bottomInset)
        return;
    // Must be worked out with the old inset, before the new one is stored.
    const bool atBottom = m_scrollPosition.y <= kLowestScroll - m_bottomInset + kBottomSlack;
    m_bottomInset = inset;
    SetScroll(atBottom ? kLowestScroll - m_bottomInset : m_scrollPosition.y);
}

// _delta is in screen pixels and is divided by the map's scale; at scale 2, a delta of 100 lowers
// the scroll by 50 units.
void WorldRenderView::ScrollBy(float _delta)
{
    SetScroll(m_scrollPosition.y - _delta / m_scale);
}

// Points the streamer at the tile and binds the views for the current scroll, but does not scroll
// itself. The flag is off only during this bind, so its request is made with false;
// DecodeTilesInView can ask for the same range afterwards.
void WorldRenderView::CentreOnTile(int32_t _tileIndex)
{
    m_tileStreamer->SetPosition(_tileIndex + 1);
    m_decodeInView = false;
    BindTilesInView();
    m_decodeInView = true;
}

void WorldRenderView::DecodeTilesInView()
{
    if (m_viewFirst <= m_viewLast)
        m_tileStreamer->RequestRange(m_viewFirst + 1, m_viewLast + 1);
}

void WorldRenderView::UpdateParallax(float _scroll)
{
    for (const auto& view : m_tileViewPool)
        view->UpdateParallax(_scroll);
}

// An avatar with a path left to walk counts as being at the level after its own: at level 12 with
// a path, level 13 is highlighted. Without a controller or avatar no level is.
bool WorldRenderView::IsHighlighted(uint32_t _levelNumber) const
{
    const MovablePlayerAvatar* avatar = m_controller != nullptr ? m_controller->GetPlayerAvatar() : nullptr;
    if (avatar == nullptr)
        return false;
    const int32_t level = avatar->GetLevelNumber() + (avatar->GetPath().empty() ? 0 : 1);
    return level == int32_t(_levelNumber);
}

void WorldRenderView::RefreshHighlights()
{
    for (TileView* view : m_activeTileViews)
        for (const auto& [number, node] : view->levelNodes)
            node->SetHighlighted(IsHighlighted(number));
}

void WorldRenderView::UpdateVisibleTiles()
{
    // The window around the view fills a tile a frame, after the tiles in view.
    m_tileStreamer->LoadNext();
    BindTilesInView();
}

void WorldRenderView::BindTilesInView()
{
    const float y = m_scrollPosition.y;
    // With the scroll unchanged the tiles are already bound and only the highlights can differ,
    // since the avatar may have moved.
    if (y == m_lastScrollY) {
        RefreshHighlights();
        return;
    }
    m_lastScrollY = y;
    const float screenHeight = float(Engine::GetScreenHeight());
    // Rounding down here and up for the last tile keeps partly visible tiles in the range. The 150
    // units of margin hold a tile a little longer: at 2 tile heights + 100 the first index is
    // still 1.
    const int32_t first = std::max(0, int32_t(std::floor((y - 150.0f) / kTileHeight)));
    // A map lifted above a bottom bar still fills the screen up to its top.
    const int32_t last = std::min(m_model->GetTileCount() - 1,
                                  int32_t(std::ceil((y + m_bottomInset + screenHeight) / kTileHeight)));
    // A map without tiles gives last = -1 and ends here.
    if (last < first)
        return;
    if (m_sources.requestor != nullptr) {
        const MapTileInfo* low = m_model->GetTile(uint32_t(first));
        const MapTileInfo* high = m_model->GetTile(uint32_t(last));
        // A tile that is missing or has no area is reported as area 0.
        m_sources.requestor->SetVisibleAreas(low && low->area ? int32_t(low->area->id) : 0,
                                             high && high->area ? int32_t(high->area->id) : 0);
    }
    m_viewFirst = first;
    m_viewLast = last;
    m_tileStreamer->RequestRange(first + 1, last + 1, m_decodeInView);

    // Views outside the range are freed before new tiles are bound, so the loop below can reuse
    // them and the pool grows only when all are taken.
    for (auto it = m_activeTileViews.begin(); it != m_activeTileViews.end();) {
        if ((*it)->tileIndex < first || (*it)->tileIndex > last) {
            (*it)->Bind(nullptr);
            it = m_activeTileViews.erase(it);
        } else {
            ++it;
        }
    }
    for (int32_t index = first; index <= last; ++index) {
        const bool bound = std::any_of(m_activeTileViews.begin(), m_activeTileViews.end(),
                                       [&](const TileView* _view) { return _view->tileIndex == index; });
        const MapTileInfo* tile = m_model->GetTile(uint32_t(index));
        if (bound || tile == nullptr)
            continue;
        TileView* view = FindOrCreateFreeTileView();
        view->Bind(tile);
        FillTileView(*view);
        m_activeTileViews.push_back(view);
    }
    // New views were added at the end, whichever way the map moved. With 3 and 4 bound, scrolling
    // down to 2 gives 3, 4, 2, which is put back in tile order here.
    std::sort(m_activeTileViews.begin(), m_activeTileViews.end(),
              [](const TileView* _a, const TileView* _b) { return _a->tileIndex < _b->tileIndex; });
}

// The pool owns the views through unique pointers, so the plain pointers in m_activeTileViews stay
// valid when the vector grows.
WorldRenderView::TileView* WorldRenderView::FindOrCreateFreeTileView()
{
    for (const auto& view : m_tileViewPool)
        if (view->tileIndex == -1)
            return view.get();
    m_tileViewPool.push_back(std::make_unique<TileView>(m_tileStreamer.get()));
    TileView* view = m_tileViewPool.back().get();
    m_tileImageRoot->AddChild(view->image.Get());
    // Before AttachTo there are no layers yet; AttachTo adds the nodes of such a view later.
    if (m_scrollNode) {
        m_decorationLayer->AddChild(view->decorationNode.Get());
        m_levelLayer->AddChild(view->levelNode.Get());
        m_parallaxLayer->AddChild(view->parallaxNode.Get());
        m_cloudLayer->AddChild(view->cloudNode.Get());
    }
    return view;
}

// Builds the contents of a bound view: level markers, or clouds when the tile ends up with none,
// and then the decorations. It clears the view first, so it can also run on one that was filled
// before.
void WorldRenderView::FillTileView(TileView& _view)
{
    _view.decorationNode->RemoveAllChildren();
    _view.levelNode->RemoveAllChildren();
    _view.cloudNode->RemoveAllChildren();
    _view.levelNodes.clear();
    _view.tileWidget = nullptr;
    _view.ClearParallax();

    const MapTileInfo* tile = m_model->GetTile(uint32_t(_view.tileIndex));
    MapProgress* progress = m_sources.progress;
    const uint32_t reached = progress != nullptr ? progress->GetLevelReached() : 0;
    // Levels above the last reachable one get no marker, so a tile made up only of such levels is
    // treated below as one without levels.
    for (const LevelTileInfo* marker : tile->levels) {
        if (m_lastReachableLevel != -1 && uint32_t(m_lastReachableLevel) < marker->levelNumber)
            continue;
        const MapDescriptionLevel* description =
            m_sources.world != nullptr ? m_sources.world->GetLevel(kMapId, marker->levelNumber) : nullptr;
        if (description == nullptr || progress == nullptr) {
            Engine::LogError(("World map level " + std::to_string(marker->levelNumber)
                              + " has no level description or progress; its marker is left out")
                                 .c_str());
            continue;
        }
        auto* node = new MapLevelGraphicsNode(marker, description, progress->GetLevelProgress(marker->levelNumber),
                                              m_controller, m_sources.showHardLevels);
        // Highlight and attract animation are set before Show, so the marker has both when it
        // becomes visible.
        node->SetHighlighted(IsHighlighted(marker->levelNumber));
        if (reached == marker->levelNumber)
            node->AttachAttract();
        node->Show();
        _view.levelNode->AddChild(node);
        _view.levelNodes[marker->levelNumber] = node;
    }

    // The two clouds stand a quarter of the tile's height below and above its middle. On tiles
    // with an even index the second is mirrored, so neighbouring tiles do not look alike.
    if (_view.levelNodes.empty()) {
        const Engine::Rect rect{-_view.size.x / 2.0f, -_view.size.y / 2.0f, _view.size.x / 2.0f, _view.size.y / 2.0f};
        for (int32_t i = 0; i < 2; ++i) {
            auto* cloud = new MapPicture(kCloudPictureId, rect);
            cloud->SetPosition(Engine::Vec2(0.0f, (i == 0 ? 0.25f : -0.25f) * _view.size.y));
            if (i == 1 && _view.tileIndex % 2 == 0)
                cloud->SetScale(Engine::Vec3(-1.0f, 1.0f, 1.0f));
            _view.cloudNode->AddChild(cloud);
        }
        // On the lower cloud bank, the first of the tile a player scrolls to: at the tile's
        // middle the top bar covered it.
        if (m_comingSoonLabel->GetParent() == nullptr) {
            m_comingSoonLabel->SetPosition(Engine::Vec2(0.0f, kComingSoonDrop * _view.size.y));
            _view.cloudNode->AddChild(m_comingSoonLabel.Get());
        }
        // The limit moves only when a lower tile without levels turns up, so the lowest one met
        // becomes the top of the scroll range.
        if (_view.tileIndex < m_firstComingSoonTile) {
            SetScrollLimitFromTile(*tile);
            m_firstComingSoonTile = _view.tileIndex;
        }
    }

    for (const auto& decoration : tile->decorations) {
        // The decoration nodes are not moved to the tile, so its position is added here to get map
        // coordinates.
        const Engine::Vec2 position = decoration->position + tile->position;
        // A decoration that has an animation whose timeline is not loaded falls through to the
        // still picture below.
        uint32_t animationId = 0;
        Engine::FlashAnimationData* animation = FindAnimatedDecoration(decoration->sourceId, animationId)
                                                    ? FindMapTimeline(animationId)
                                                    : nullptr;
        if (animation != nullptr) {
            auto* node = new Engine::FlashPlayerNode(animation, kDecorationPlayMode, nullptr, true);
            // The speed starts at 0.75 and grows by 0.1 per step drawn, so a draw of 5 gives 1.25.
            // Copies of one animation thus drift out of step.
            node->SetSpeed(0.75f + 0.1f * float(Engine::CosmeticRandomRange(0, 10)));
            node->SetPosition(position);
            node->SetScale(Engine::Vec3(decoration->scale.x, decoration->scale.y, 1.0f));
            _view.decorationNode->AddChild(node);
            continue;
        }
        auto* picture = new MapPicture(decoration->sourceId, Engine::Rect{0, 0, 0, 0});
        picture->SetName(decoration->name);
        picture->SetPosition(position + decoration->offset);
        picture->SetScale(Engine::Vec3(decoration->scale.x, decoration->scale.y, 1.0f));
        if (IsParallaxDecoration(decoration->sourceId)) {
            auto parallax = std::make_unique<ParallaxDecoration>();
            // The extra reference lets UpdateParallax reach the node directly; ClearParallax has
            // to drop it along with the layer's child.
            parallax->node = Engine::SharedPtr<Engine::Node>(picture);
            parallax->baseY = position.y;
            _view.parallaxNode->AddChild(picture);
            _view.parallaxDecorations.push_back(std::move(parallax));
        } else {
            _view.decorationNode->AddChild(picture);
        }
    }
    // Sent once the view is complete. The view is not yet in m_activeTileViews at this point, but
    // the pool search in FindTileViewOfLevel already finds it by its index.
    m_tileViewBuilt.Emit();
}

// Returns null when the model does not know the level or when its tile is not bound at the moment.
// Free views have index -1 and so do not match a real tile.
WorldRenderView::TileView* WorldRenderView::FindTileViewOfLevel(uint32_t _levelNumber) const
{
    const LevelTileInfo* level = m_model->FindLevelTile(_levelNumber);
    if (level == nullptr || level->tile == nullptr)
        return nullptr;
    for (const auto& view : m_tileViewPool)
        if (view->tileIndex == level->tile->index)
            return view.get();
    return nullptr;
}

MapLevelGraphicsNode* WorldRenderView::GetLevelGraphicsNode(uint32_t _levelNumber) const
{
    const TileView* view = FindTileViewOfLevel(_levelNumber);
    if (view == nullptr)
        return nullptr;
    // The first level held at or above the number, as the tile view's table is ordered.
    const auto found = view->levelNodes.lower_bound(_levelNumber);
    return found != view->levelNodes.end() ? found->second : nullptr;
}

// A level whose tile is not bound needs no work here, because FillTileView creates its marker from
// the current progress when the tile comes into view.
void WorldRenderView::RefreshLevelGraphicsNode(int32_t /*_mapId*/, uint32_t _levelNumber) const
{
    if (MapLevelGraphicsNode* node = GetLevelGraphicsNode(_levelNumber))
        node->RefreshState();
}

} // namespace Kelvane::Fizzgrove
