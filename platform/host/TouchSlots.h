#pragma once

#include <cstdint>

namespace Kelvane::Host {

// Which finger a touch is: the input device and the finger on it (the mouse and a touch
// script are devices of their own).
struct TouchId
{
    std::int64_t device = 0;
    std::int64_t finger = 0;

    bool operator==(const TouchId&) const = default;
};

enum class TouchPhase
{
    Began,
    Moved,
    Ended,
    Cancelled,
};

// Receives touches as the GL view hands them on: positions only, in the view's pixels with
// the origin at the top left. Which finger a call belongs to is not passed on, and a
// cancelled touch arrives as an ordinary end.
class ITouchListener
{
public:
    virtual ~ITouchListener() = default;
    virtual void OnTouchBegan(float _x, float _y) = 0;
    virtual void OnTouchMoved(float _x, float _y) = 0;
    virtual void OnTouchEnded(float _x, float _y) = 0;
};

// The GL view's ten touch slots: a finger holds the lowest free slot from its first sighting
// to its end; fingers beyond the tenth get no calls at all.
class TouchSlots
{
public:
    static constexpr int kSlotCount = 10;

    // Empties every slot without any calls.
    void Clear();
    // The lowest empty slot, -1 when all are occupied.
    int GetFreeTouchSlot() const;
    // The slot the finger holds, -1 when none.
    int GetTouchSlot(const TouchId& _id) const;

    // One phase of one finger; _listener may be null (the slots still follow the fingers).
    void Handle(const TouchId& _id, TouchPhase _phase, float _x, float _y, ITouchListener* _listener);
    // Ends every held finger at its last position, as the system does when the app loses focus.
    void CancelAll(ITouchListener* _listener);

private:
    struct Slot
    {
        bool occupied = false;
        TouchId id;
        float x = 0.0f;
        float y = 0.0f;
    };

    Slot m_slots[kSlotCount];
};

} // namespace Kelvane::Host
