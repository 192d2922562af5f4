#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/String.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Timeline/FlashPlayer.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {

class FlashAnimationData;
class TextureDrawer;

// A node that plays a timeline animation: one child node per layer (a sprite of
// the layer's graphic, or an empty node), moved, shown and faded with its layer
// every frame; a flip-book layer shows its current frame's picture at the
// frame's offset. The player is made on the first play and kept.
class FlashPlayerNode : public Node, public FlashPlayer::ILoadListener, public FlashPlayer::IUpdateListener {
    KELVANE_CLASS(FlashPlayerNode, Node)

public:
    class IAnimationListener {
    public:
        virtual ~IAnimationListener() = default;
        virtual void OnAnimationFinished(FlashPlayerNode* _node) = 0;
    };

    // _playMode: a FlashPlayMode, used by every Play.
    FlashPlayerNode(int32_t _playMode, IAnimationListener* _listener);
    // A node of its own data (which must outlive it); with _startNow it plays at once.
    FlashPlayerNode(FlashAnimationData* _data, int32_t _playMode, IAnimationListener* _listener, bool _startNow);
    ~FlashPlayerNode() override;

    // Loads the data on the first call (the data must outlive the node), then
    // plays from the start; _parameter is the repeat count of kFlashRepeat.
    void Play(FlashAnimationData* _data, int32_t _parameter = 0);
    // Plays the node's data (its own, or that of an earlier play) from the start in _mode,
    // which later plays keep, and moves on by _startTime seconds; nothing for a node that
    // never had data.
    void Play(int32_t _mode, int32_t _parameter, float _startTime);
    void Stop();
    // The layer of that name loads as this node in place of its sprite; the
    // table holds a reference until the layer takes it.
    void ReplaceLayerByName(const String& _name, Node* _node);

    void SetSpeed(float _speed) { m_speed = _speed; }
    float GetSpeed() const { return m_speed; }
    // Seconds during which the node stays hidden before it plays.
    void SetStartDelay(float _seconds) { m_startDelay = _seconds; }
    FlashPlayer* GetPlayer() const { return m_player; }
    // The node made for a layer, or null.
    Node* FindLayerNode(const FlashAnimationLayer* _layer) const;
    EventChannel& GetFinishedChannel() { return m_finishedChannel; }

    void OnLayerLoaded(FlashAnimationLayer* _layer) override;
    void OnLayerUpdated(FlashAnimationLayer* _layer) override;
    void OnAnimationFinished(FlashPlayer* _player) override;
    bool Update() override;

protected:
    // Takes a player made for this node's data, loads it with this node as load
    // listener and plays it in the node's mode, or in _mode.
    void StartPlayer(FlashPlayer* _player, int32_t _parameter);
    void StartPlayer(FlashPlayer* _player, int32_t _mode, int32_t _parameter);
    // _node hangs first under the parent layer's node, or under this node.
    void AttachLayerNode(FlashAnimationLayer* _layer, Node* _node);

private:
    struct LayerNode {
        const FlashAnimationLayer* layer;
        Node* node;
        TextureDrawer* frameSprite; // a flip-book's picture, made on its first frame

        bool operator==(const LayerNode&) const = default;
    };
    struct Replacement {
        String name;
        Node* node;
    };

    LayerNode* FindEntry(const FlashAnimationLayer* _layer);
    // The flip-book's current picture under its layer node.
    static void ShowFrame(LayerNode& _entry, const FlashAnimationLayer& _layer);
    // The replacement registered under the layer's name, taken out of the table
    // with the table's reference handed to the caller; null without one.
    Node* TakeReplacement(const String& _name);

    FlashPlayer* m_player = nullptr;
    FlashAnimationData* m_data = nullptr;
    IAnimationListener* m_listener;
    int32_t m_playMode;
    float m_speed = 1.0f;
    float m_startDelay = 0.0f;
    bool m_inFinishedCallback = false;
    Array<LayerNode> m_layerNodes;
    std::vector<Replacement> m_replacements;
    EventChannel m_finishedChannel;
};

} // namespace Kelvane::Engine
