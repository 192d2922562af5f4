#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Colour.h"
#include "engine/Particles/ParticleEffectDesc.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>
#include <string>

namespace Kelvane::Engine {

class Material;
class TextureRegion;

struct Particle {
    Vec2 anchor; // the point the particle is pulled toward
    Vec2 position;
    Vec2 velocity;
    Colour colour;
    float size; // multiplier of the particle quad
    float life;
    float rotation;      // degrees
    float rotationSpeed; // degrees per ms

    bool operator==(const Particle&) const = default;
};

// A node that spawns, moves, fades and draws textured particles by its
// definition, from a source point or along a moving emitter's path, as one
// quad draw call. Storage is sized once from the definition; every set of a
// frame shares one buffer of 2048 vertex positions.
class ParticleEffectSet : public Node {
    KELVANE_CLASS(ParticleEffectSet, Node)

public:
    struct Point16 {
        int16_t x;
        int16_t y;
    };

    static constexpr uint32_t kMaxFrameVertices = 2048;

    // The region is the asset of that id in the running application's manager.
    ParticleEffectSet(const std::string& _name, Point16 _position, const ParticleEffectDesc& _desc,
                      uint32_t _regionId, bool _additive, const Vec2& _direction, float _scale);
    ~ParticleEffectSet() override;

    // A set without its region still moves its particles but draws nothing.
    void SetTexture(uint32_t _regionId, float _scale);
    bool Spawn(Point16 _anchor, Point16 _offsetBase, const Vec2& _direction);
    // Swaps the last particle into the slot; the new count.
    int16_t RemoveAt(int16_t _index);
    // dt in whole milliseconds.
    void Update(int32_t _dt, Point16 _emitter);
    void Emit(int32_t _dt, Point16 _emitter);
    void BuildVertices();
    void AddColour(const Colour& _colour) { m_palette.Add(_colour); }

    bool Update() override;
    void Draw() override;

    // The frame's vertex buffer starts over; the application calls it before
    // every frame's update.
    static void ResetFramePositions() { s_positionCursor = 0; }

    int16_t GetCount() const { return m_count; }
    int32_t GetDrawCount() const { return m_drawCount; }
    const Particle& GetParticle(int16_t _index) const { return m_particles[_index]; }
    const Vec2* GetPositions() const { return m_positions; }

    int32_t m_emitTimeLeft = -1; // ms; -1 without limit
    bool m_removeWhenFinished = false;
    bool m_emitting = true;
    Point16 m_sourcePosition;
    Point16 m_emitterPosition;
    ParticleEffectDesc m_desc;

private:
    // Spawns up to _count particles placed by _place (index → anchor and offset
    // base); what cannot spawn is owed again.
    template <typename Place>
    void SpawnSome(int32_t _count, const Vec2& _direction, Place _place);
    // The owed count after _amount more, capped; its whole part is taken off.
    int32_t TakeOwed(float _amount, float _cap);
    void EmitAtSource(int32_t _dt);
    void EmitAlongPath(int32_t _dt, Point16 _emitter);
    void EmitBeam(int32_t _dt, Point16 _emitter);
    // The technique-1 and beam step clock: false while under one step.
    bool TakeStep(int32_t _dt);
    void MoveParticle(Particle& _particle, int32_t _dt);

    static Vec2 s_positions[kMaxFrameVertices];
    static uint32_t s_positionCursor;

    TextureRegion* m_region = nullptr;
    Material* m_material = nullptr;
    Array<Colour> m_colours;
    Array<uint16_t> m_indices;
    Array<Vec2> m_uvs;
    Array<Particle> m_particles;
    Vec2* m_positions = nullptr;
    int32_t m_drawCount = 0;
    float m_stepAccumulator = 0.0f;
    float m_countAccumulator = 0.0f;
    float m_drawAlpha = 0.0f;
    int16_t m_count = 0;
    int16_t m_max = 0;
    Vec2 m_direction;
    int16_t m_regionRect[4] = {};
    float m_quad[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // left, top, right, bottom
    Vec2 m_uvCorners[4] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    Vec2 m_quadCorners[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    Array<Colour> m_palette;
};

} // namespace Kelvane::Engine
