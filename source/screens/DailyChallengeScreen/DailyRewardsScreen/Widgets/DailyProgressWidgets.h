#pragma once
#include "engine/Core/Class.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// Fills one day cell of the daily rewards screen from the profile's daily
// bonus: a tick on the days already past or collected, else the day's prize
// picture; the day number on both.
class DailyProgressWidgets : public Engine::Object {
    KELVANE_CLASS(DailyProgressWidgets, Object)

public:
    static constexpr uint32_t kFactPrize = 0x4575D500;
    static constexpr uint32_t kPrizeByTier[3] = {0xBDC8856D, 0x894F243A, 0xFB650167};

    // The cell's "prize_image", "tick" and "text_day" (each optional). A day
    // whose reward is missing from the daily rewards book is logged and shows
    // no prize.
    virtual void Refresh(Engine::Node* _cell, int32_t _dayIndex);

protected:
    Engine::Node* m_prizeImage = nullptr;
    Engine::Node* m_tick = nullptr;
    Engine::Node* m_dayText = nullptr;

private:
    void ShowDayText(int32_t _dayIndex);
};

// The last day of the strip: as the others, and while the day is still ahead of the
// player its "text_last_day" reads the day's number.
class FinalDayProgressWidgets : public DailyProgressWidgets {
    KELVANE_CLASS(FinalDayProgressWidgets, DailyProgressWidgets)

public:
    void Refresh(Engine::Node* _cell, int32_t _dayIndex) override;
};

} // namespace Kelvane::Fizzgrove
