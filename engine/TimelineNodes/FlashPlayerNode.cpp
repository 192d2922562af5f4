#include "engine/TimelineNodes/FlashPlayerNode.h"

#include "engine/Core/Assert.h"
#include "engine/Core/FrameClock.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashAnimationLayer.h"

namespace Kelvane::Engine {

namespace {

constexpr const char* kSource = "Engine/TimelineNodes/FlashPlayerNode";
// Timeline pictures come from the unscaled animation packs.
constexpr float kAnimationPackScale = 2.0f;

} // namespace

FlashPlayerNode::FlashPlayerNode(int32_t _playMode, IAnimationListener* _listener)
    : m_listener(_listener), m_playMode(_playMode)
{
}

FlashPlayerNode::FlashPlayerNode(FlashAnimationData* _data, int32_t _playMode, IAnimationListener* _listener,
                                 bool _startNow)
    : m_data(_data), m_listener(_listener), m_playMode(_playMode)
{
    if (_startNow)
        Play(_playMode, 0, 0.0f);
}

FlashPlayerNode::~FlashPlayerNode()
{
    // Destroying the node from its own finished callback would pull the player
    // out from under the loop that reports.
    KELVANE_ASSERT(!m_inFinishedCallback, kSource);
    for (const Replacement& replacement : m_replacements)
        DropReference(replacement.node);
    delete m_player;
}

void FlashPlayerNode::Play(FlashAnimationData* _data, int32_t _parameter)
{
    if (m_player != nullptr) {
        m_player->Play(m_playMode, this, _parameter);
        return;
    }
    StartPlayer(_data->CreatePlayer(), _parameter);
}

void FlashPlayerNode::Play(int32_t _mode, int32_t _parameter, float _startTime)
{
    if (m_player == nullptr && m_data == nullptr)
        return;
    m_playMode = _mode;
    if (m_player == nullptr)
        StartPlayer(m_data->CreatePlayer(), _parameter);
    else
        m_player->Play(m_playMode, this, _parameter);
    if (_startTime > 0.0f)
        m_player->Update(_startTime, this);
}

void FlashPlayerNode::StartPlayer(FlashPlayer* _player, int32_t _parameter)
{
    StartPlayer(_player, m_playMode, _parameter);
}

void FlashPlayerNode::StartPlayer(FlashPlayer* _player, int32_t _mode, int32_t _parameter)
{
    m_player = _player;
    m_player->Load(this);
    m_player->Play(_mode, this, _parameter);
}

void FlashPlayerNode::Stop()
{
    if (m_player != nullptr)
        m_player->Stop();
}

void FlashPlayerNode::ReplaceLayerByName(const String& _name, Node* _node)
{
    _node->Retain();
    m_replacements.push_back(Replacement{_name, _node});
}

Node* FlashPlayerNode::TakeReplacement(const String& _name)
{
    for (auto it = m_replacements.begin(); it != m_replacements.end(); ++it) {
        if (it->name == _name) {
            Node* node = it->node;
            m_replacements.erase(it);
            return node;
        }
    }
    return nullptr;
}

Node* FlashPlayerNode::FindLayerNode(const FlashAnimationLayer* _layer) const
{
    for (const LayerNode& entry : m_layerNodes) {
        if (entry.layer == _layer)
            return entry.node;
    }
    return nullptr;
}

FlashPlayerNode::LayerNode* FlashPlayerNode::FindEntry(const FlashAnimationLayer* _layer)
{
    for (LayerNode& entry : m_layerNodes) {
        if (entry.layer == _layer)
            return &entry;
    }
    return nullptr;
}

void FlashPlayerNode::ShowFrame(LayerNode& _entry, const FlashAnimationLayer& _layer)
{
    if (_entry.frameSprite == nullptr) {
        _entry.frameSprite = CreateFlashLayerSprite(_layer);
        _entry.node->AddChildFirst(_entry.frameSprite);
    } else if (_entry.frameSprite->GetTextureId() != _layer.graphicId) {
        TextureDrawer::SetScaledTexture(_entry.frameSprite, _layer.graphicId, kAnimationPackScale);
        if (_layer.size.x > 0.0f && _layer.size.y > 0.0f)
            _entry.frameSprite->SetSize(_layer.size);
    }
    _entry.frameSprite->SetPosition(_layer.graphicOffset);
}

void FlashPlayerNode::AttachLayerNode(FlashAnimationLayer* _layer, Node* _node)
{
    Node* parent = _layer->parent != nullptr ? FindLayerNode(_layer->parent) : nullptr;
    (parent != nullptr ? parent : this)->AddChildFirst(_node);
    m_layerNodes.Add(LayerNode{_layer, _node, nullptr});
}

void FlashPlayerNode::OnLayerLoaded(FlashAnimationLayer* _layer)
{
    Node* node = TakeReplacement(_layer->name);
    if (node != nullptr) {
        AttachLayerNode(_layer, node);
        // The tree holds it now.
        node->Release();
        return;
    }
    if (_layer->graphicId != 0)
        node = CreateFlashLayerSprite(*_layer);
    else
        node = new Node();
    AttachLayerNode(_layer, node);
}

void FlashPlayerNode::OnLayerUpdated(FlashAnimationLayer* _layer)
{
    LayerNode* entry = FindEntry(_layer);
    if (entry == nullptr)
        return;
    Node* node = entry->node;
    if (!_layer->visible) {
        node->SetVisible(false);
        return;
    }
    node->SetVisible(true);
    node->SetPosition(Vec3(_layer->position.x, _layer->position.y, 0.0f));
    node->SetScale(Vec3(_layer->scale.x, _layer->scale.y, 1.0f));
    node->SetRotation(Quaternion(Vec3(0.0f, 0.0f, -1.0f), _layer->rotation));
    node->SetAlpha(_layer->alpha);
    if (_layer->type == kLayerFrameSequence && _layer->graphicId != 0)
        ShowFrame(*entry, *_layer);
}

void FlashPlayerNode::OnAnimationFinished(FlashPlayer* /*_player*/)
{
    m_inFinishedCallback = true;
    if (m_listener != nullptr)
        m_listener->OnAnimationFinished(this);
    m_finishedChannel.Fire();
    m_inFinishedCallback = false;
}

bool FlashPlayerNode::Update()
{
    if (m_player == nullptr)
        return true;
    const float dt = GetFrameDelta() * m_speed * 0.001f;
    if (m_startDelay > 0.0f) {
        SetVisible(false);
        m_startDelay -= dt;
        if (m_startDelay <= 0.0f)
            SetVisible(true);
        return true;
    }
    m_player->Update(dt, this);
    return true;
}

} // namespace Kelvane::Engine
