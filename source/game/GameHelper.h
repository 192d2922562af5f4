#pragma once
#include "engine/Core/Quaternion.h"
#include "engine/Core/Vector.h"
#include "source/game/RayCast.h"
#include "source/TQNUsers/Save/SaveFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class PhysicsWorld;

// Small game-wide queries.
class GameHelper {
public:
    // True while the remotely configured additional pigs are active: while
    // the active pig pack is enabled.
    static bool IsAdditionalPigsActive();

    // The scrambled save-file format (SaveFile.h): the text scrambled with the
    // save-file key, followed by its check value, written crash-safe.
    static bool WriteEncryptedFile(const Engine::String& _path, const std::string& _text)
    {
        return SaveFile::WriteEncryptedFile(_path, _text);
    }
    // False when the file (and its backup) is missing, empty or damaged.
    static bool ReadEncryptedFile(const Engine::String& _path, std::string& _text)
    {
        return SaveFile::ReadEncryptedFile(_path, _text);
    }
    // The bubbles the launcher holds for swapping: 3 while the local event "Triple_Swap"
    // runs, else 2.
    static int32_t GetSwapQueueSize();
    // The rotation about the screen normal that Node::SetRotation takes.
    static Engine::Quaternion RotationFromAngle(float _radians);

    // The running special event shows its collection items (kind-50 bubbles,
    // flag 0x100) on levels: a "Collection_Mini" event is active.
    static bool IsCollectionEventActive();

    // Swept circles for the aim prediction. The ray starts at _origin with the
    // unit _direction; distances run along it, in the ray's units.

    // Where a circle swept along a segment touches a face or an end of it.
    enum eSweepContact : int32_t {
        eSweepContact_None = 0,
        eSweepContact_Face = 1,
        eSweepContact_FirstEnd = 2,
        eSweepContact_SecondEnd = 3,
    };
    struct SweepHit {
        bool hit = false;
        float distance = 0.0f;
        eSweepContact contact = eSweepContact_None;
    };
    // The first distance at which a circle of _radius touches the segment
    // _a-_b; a circle already touching it at the start hits at 0.
    static SweepHit SweepCircleAgainstSegment(const Engine::Vec2& _origin, const Engine::Vec2& _direction,
                                              float _radius, const Engine::Vec2& _a, const Engine::Vec2& _b);
    // The circle against a circle (radius sum): the smaller non-negative root,
    // or with _anyRoot the smaller root even behind the origin. No hit when the
    // ray misses.
    static SweepHit SweepCircleAgainstCircle(const Engine::Vec2& _origin, const Engine::Vec2& _direction,
                                             float _radius, const Engine::Vec2& _centre, float _circleRadius,
                                             bool _anyRoot);
    // The bubble radius, 29 pixels, in metres.
    static float GetBubbleRadiusMetres();
    // The shot's core radius for a speed factor in [0, 1]: the whole bubble at 0, a fifth of it at 1.
    static float GetShotCoreRadius(float _speed);
    // A falling bubble a shot may hit: its body no lower than 464 pixels on
    // screen and its first fixture meeting the shot or its core.
    static bool IsFallingBubbleShootable(const b2Body* _body);
    // The predicted stretch of a shot from _start (metres) along _direction: a
    // ray cast with the core and full radii, run along the centre line and
    // along lines one bubble radius to either side, 5000 pixels each. Kinds 6
    // and 7 are boosted; the ceiling is swept with the full radius too unless
    // in board mode without spin, and passed only with spin.
    static std::unique_ptr<RayCast> TraceShot(const Engine::Vec2& _direction, PhysicsWorld& _world,
                                              const Engine::Vec2& _start, int32_t _kind, bool _spin,
                                              bool _boardMode, const std::vector<b2Fixture*>& _ignored,
                                              float _speed);
    // The signed distance from the point to the line through _a and _b,
    // positive on the left of _a -> _b.
    static float PerpendicularOffset(const Engine::Vec2& _point, const Engine::Vec2& _a, const Engine::Vec2& _b);
};

} // namespace Kelvane::Fizzgrove
