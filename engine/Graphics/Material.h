#pragma once
#include <cstdint>

namespace Kelvane::Engine {

class Texture;

// The render state a draw refers to: a texture (null for untextured drawing) and a
// blend mode 0 to 5. 2: the texture holds premultiplied alpha; 3: additive (particles
// with the blend flag); 0, 1, 4 and 5: ordinary alpha blending (1 is every drawer's default).
class Material {
public:
    static constexpr int32_t kModeCount = 6;
    static constexpr int32_t kModePremultiplied = 2;
    static constexpr int32_t kModeAdditive = 3;

    static Material* Create(Texture* _texture, int32_t _mode) { return new Material(_texture, _mode); }
    Material(Texture* _texture, int32_t _mode) : m_texture(_texture), m_mode(_mode) {}
    // Draws the frame holds with it are drawn first.
    virtual ~Material();

    Texture* GetTexture() const { return m_texture; }
    int32_t GetMode() const { return m_mode; }

private:
    Texture* m_texture;
    int32_t m_mode;
};

// Six untextured materials, one per mode, shared by a family of shapes.
class MaterialTable {
public:
    MaterialTable();
    ~MaterialTable();
    MaterialTable(const MaterialTable&) = delete;
    MaterialTable& operator=(const MaterialTable&) = delete;

    Material* Get(uint32_t _mode) const { return m_materials[_mode < Material::kModeCount ? _mode : 1]; }

private:
    Material* m_materials[Material::kModeCount];
};

} // namespace Kelvane::Engine
