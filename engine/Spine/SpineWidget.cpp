/*
 * Ties a scene node to one bone of a skeleton. The constructor finds the bone's slot and sizes the
 * node from that slot's attachment; after that, each Update copies the bone's local pose and the
 * slot's alpha to the content node. Scaling goes the other way as well, from the widget into the
 * skeleton's bone overrides.
 */
#include "engine/Spine/SpineWidget.h"

#include "platform/skeletal/Skeletal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kelvane::Fizzgrove {

using Engine::Vec2;
using Engine::Vec3;

SpineWidget::SpineWidget(Engine::SpineObject* _skeleton, spBone* _bone)
    : m_content(new Engine::Node()), m_skeleton(_skeleton), m_bone(_bone)
{
    AddChild(m_content);
    // The slot must be known before UpdateExtents can measure it. Called from a constructor, this
    // runs SpineWidget's own version even when a subclass overrides it.
    FindSlotForBone();
    UpdateExtents();
}

SpineWidget::~SpineWidget()
{
    m_content = nullptr;
    m_skeleton = nullptr;
    m_bone = nullptr;
    m_slot = nullptr;
    RemoveAllChildren();
}

void SpineWidget::FindSlotForBone()
{
    spSkeleton* skeleton = m_skeleton->GetSkeleton();
    if (skeleton == nullptr || m_bone == nullptr)
        return;
    for (spSlot& slot : skeleton->slots) {
        if (slot.bone == m_bone) {
            m_slot = &slot;
            return;
        }
    }
}

void SpineWidget::FindSlotByName(const std::string& _name)
{
    spSkeleton* skeleton = m_skeleton->GetSkeleton();
    if (skeleton == nullptr)
        return;
    if (spSlot* slot = spSkeleton_findSlot(skeleton, _name.c_str()))
        m_slot = slot;
}

void SpineWidget::UpdateExtents()
{
    // Without an attachment to measure, the extents stay as they were.
    if (m_slot == nullptr || m_slot->attachment == nullptr)
        return;
    float width = 0.0f;
    float height = 0.0f;
    if (m_slot->attachment->type == SP_ATTACHMENT_MESH) {
        const auto* mesh = static_cast<const spMeshAttachment*>(m_slot->attachment);
        const int length = int(mesh->vertices.size());
        std::vector<float> world(static_cast<size_t>(length));
        spVertexAttachment_computeWorldVertices(mesh, m_slot, 0, length, world.data(), 0, 2);
        float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
        for (int i = 0; i < length; i += 2) {
            const float x = std::round(world[size_t(i)]);
            const float y = std::round(world[size_t(i) + 1]);
            // The first vertex seeds the bounds; starting from 0 would stretch the box of a mesh
            // that lies away from the origin.
            minX = i == 0 ? x : std::min(minX, x);
            maxX = i == 0 ? x : std::max(maxX, x);
            minY = i == 0 ? y : std::min(minY, y);
            maxY = i == 0 ? y : std::max(maxY, y);
        }
        width = maxX - minX;
        height = maxY - minY;
    } else {
        float corners[8];
        spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(m_slot->attachment), m_bone,
                                                corners, 0, 2);
        // Bottom-left against upper-right.
        width = std::fabs(corners[0] - corners[4]);
        height = std::fabs(corners[1] - corners[5]);
    }
    // The casts cut toward zero: a width of 101 gives int(-50.5) = -50 on the left and -50 + 101 =
    // 51 on the right.
    const float minX = float(int(-width / 2.0f));
    const float minY = float(int(-height / 2.0f));
    SetExtents(Engine::Rect{minX, minY, minX + float(int(width)), minY + float(int(height))});
}

void SpineWidget::SetScale(float _scale)
{
    // The override scales what the skeleton draws and the node's scale what hangs on the widget,
    // so both are set to stay in step.
    m_skeleton->SetBoneScaleX(m_bone, _scale);
    m_skeleton->SetBoneScaleY(m_bone, _scale);
    Node::SetScale(_scale);
}

void SpineWidget::SetScale(const Vec3& _scale)
{
    m_skeleton->SetBoneScaleX(m_bone, _scale.x);
    m_skeleton->SetBoneScaleY(m_bone, _scale.y);
    Node::SetScale(_scale);
}

bool SpineWidget::Update()
{
    if (m_bone != nullptr) {
        m_content->SetScaleX(m_bone->scaleX);
        m_content->SetScaleY(m_bone->scaleY);
        // The bone's y is negated for the screen's axis: a bone at (10, 20) puts the content at
        // (10, -20).
        m_content->SetPosition(Vec2(m_bone->x, -m_bone->y));
    }
    if (m_slot != nullptr)
        m_content->SetAlpha(m_slot->colour.a);
    return true;
}

} // namespace Kelvane::Fizzgrove
