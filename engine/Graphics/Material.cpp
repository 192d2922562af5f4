/*
 * Draws whatever the frame still holds before a material goes, and fills and frees a table of one
 * untextured material per mode.
 */
#include "engine/Graphics/Material.h"

#include "engine/Graphics/GLRenderer.h"

namespace Kelvane::Engine {

Material::~Material()
{
    Platform::DrawHeldDraws();
}

MaterialTable::MaterialTable()
{
    for (int32_t mode = 0; mode < Material::kModeCount; ++mode)
        m_materials[mode] = Material::Create(nullptr, mode);
}

MaterialTable::~MaterialTable()
{
    for (Material* material : m_materials)
        delete material;
}

} // namespace Kelvane::Engine
