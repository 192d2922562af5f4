#pragma once
#include "engine/Core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace Kelvane::Fizzgrove {

// A bubble's descriptor with a position: the base of the board bubble, the
// falling bubble and the visual bubble. The descriptor (BubbleType) says what
// a bubble is: a kind 0-70 (0 no bubble), a colour, flag bits and a marker.
// This class also decodes the cell codes of level files into descriptors and
// answers the fixed kind predicates.
//
// Level cell codes: 0 empty; 1-51 one descriptor each; above 51 a base code
// 1-51 in the low byte with flag bits above it. Pig and collection-event
// colours are drawn with Engine::RandomRange, so one seed decodes a level the
// same way every time.
class BubbleBase {
public:
    enum eBubbleColour : int32_t {
        eBubbleColour_None = 0,
        eBubbleColour_Aqua = 1,
        eBubbleColour_Blue = 2,
        eBubbleColour_Green = 3,
        eBubbleColour_Orange = 4,
        eBubbleColour_Pink = 5,
        eBubbleColour_Purple = 6,
        eBubbleColour_Dud = 7,
        eBubbleColour_Yellow = 8,
    };

    struct BubbleType {
        int32_t kind = 0;
        // An eBubbleColour; a variant number for pigs and peeplets; -1 (in a
        // match reference only) matches every colour.
        int32_t colour = 0;
        uint64_t flags = 0;
        // 0 when decoded; only its low byte takes part in equality.
        uint16_t marker = 0;

        bool operator==(const BubbleType& _other) const
        {
            return kind == _other.kind && colour == _other.colour && uint8_t(marker) == uint8_t(_other.marker) &&
                   flags == _other.flags;
        }
    };

    // A kind number, given as such or as the kind of a descriptor.
    struct Kind {
        int32_t value;
        constexpr Kind(int32_t _kind) : value(_kind) {}
        constexpr Kind(const BubbleType& _type) : value(_type.kind) {}
    };

    // The descriptor of "no bubble", shared by every empty cell.
    static const BubbleType kEmptyType;
    // Modifiers that make a kind-1 bubble a cloud bubble (as kind 2) or a honey bubble
    // (as kind 3: locked).
    static constexpr uint64_t kCloudModifier = 2048;
    static constexpr uint64_t kHoneyModifier = 0x20000;
    // Modifiers of a collectible bubble and of a candy bubble.
    static constexpr uint64_t kCollectibleModifier = 0x100;
    static constexpr uint64_t kCandyModifier = 0x1000;

    BubbleBase(const BubbleType& _type, float _x, float _y) : m_type(_type), m_x(_x), m_y(_y) {}
    BubbleBase(float _x, float _y) : BubbleBase(kEmptyType, _x, _y) {}
    virtual ~BubbleBase() = default;

    const BubbleType& GetType() const { return m_type; }
    void SetType(const BubbleType& _type) { m_type = _type; }
    Engine::Vec2 GetPosition() const { return Engine::Vec2(m_x, m_y); }
    void SetPosition(float _x, float _y)
    {
        m_x = _x;
        m_y = _y;
    }

    // Flags.
    static bool HasFlags(const BubbleType& _type, uint64_t _mask) { return (_type.flags & _mask) != 0; }
    static BubbleType WithFlags(BubbleType _type, uint64_t _mask);
    static BubbleType WithoutFlags(BubbleType _type, uint64_t _mask);

    // Level codes. A code whose base code is above 51 is no bubble: it decodes
    // to the empty descriptor and is logged.
    static BubbleType FromLevelCode(int32_t _code);
    static BubbleType FromFlaggedLevelCode(uint32_t _code);
    // Codes 0-51, and flagged codes whose base code is 0-51.
    static bool IsValidLevelCode(int32_t _code);
    // Codes 16, 27 and 47: child cells, placed by their parent.
    static bool IsChildCellCode(int32_t _code);
    // A pig of kind 19 (code 26) and one of kind 32 (code 31).
    static BubbleType MakePig19();
    static BubbleType MakePig32();
    // One of blue, green, purple, dud, yellow and aqua; never orange or pink.
    static int32_t RandomEventColour();
    // At each level set-up: no coloured kind-32 pigs made yet, and their cap
    // from the active pig pack (10 when it gives none).
    static void ResetPigCap();
    // Set by the level above as the program starts: whether the additional pigs are on (the
    // pigs stay blue without it), and the active pig pack's cap of coloured pigs (-1 none).
    static bool (*s_additionalPigsActive)();
    static int32_t (*s_activePigCap)();

    // Whether a kind or flag word is one of a list.
    template <typename T>
    static constexpr bool IsOneOf(T _value, std::type_identity_t<std::initializer_list<T>> _values)
    {
        for (const T value : _values) {
            if (value == _value)
                return true;
        }
        return false;
    }

    // The entry of a table by colour that a kind takes: kinds 6 and 7 entry 1, kind 1
    // the entry of its colour, every other kind entry 0 (also a kind-1 colour past the table).
    template <typename T, size_t N>
    static const T& GetColourForKind(const BubbleType& _type, const T (&_table)[N])
    {
        if (_type.kind == 6 || _type.kind == 7)
            return _table[1];
        if (_type.kind == 1 && _type.colour >= 0 && size_t(_type.colour) < N)
            return _table[_type.colour];
        return _table[0];
    }

    // Kind predicates.
    static bool IsKindRange15To18(Kind _kind) { return _kind.value >= 15 && _kind.value <= 18; }
    static bool IsKind21Or22(Kind _kind) { return _kind.value == 21 || _kind.value == 22; }
    static bool IsKindRange23To31(Kind _kind) { return _kind.value >= 23 && _kind.value <= 31; }
    static bool IsChildCellKind(Kind _kind);
    static bool IsPigKind(Kind _kind);
    static bool IsColourAdoptingKind(Kind _kind);
    static bool IsPoppableKind(Kind _kind);
    static bool IsKind40Or62Or63(Kind _kind);
    static bool IsKind33Or56(Kind _kind) { return _kind.value == 33 || _kind.value == 56; }
    static bool IsPowerShotKind(Kind _kind);
    static bool IsNotKind6Or7(Kind _kind) { return _kind.value != 6 && _kind.value != 7; }
    static bool IsBoostShotKind(Kind _kind);
    // Predicates that read the flags as well.
    static bool ActsAsKind2(const BubbleType& _type);
    static bool ActsAsKind3(const BubbleType& _type);
    static bool HasMatchColour(const BubbleType& _type);
    static bool IsMatchCandidate(const BubbleType& _type);
    static bool IsCountedSpecialKind(const BubbleType& _type);
    static bool IsKind10OrPieceState(const BubbleType& _type);

protected:
    BubbleType m_type;
    float m_x;
    float m_y;
};

} // namespace Kelvane::Fizzgrove
