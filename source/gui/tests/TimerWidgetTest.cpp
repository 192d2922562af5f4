/*
 * Drives a timer widget with a fake server clock and reads the digits back from the labels of a
 * dialog. The clock is a static hook that SetUp installs and TearDown clears; moving s_now and
 * calling Update stands for time passing.
 */
#include "source/gui/TimerWidget.h"

#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"

#include <gtest/gtest.h>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::SharedPtr;
using Kelvane::Engine::String;

namespace {

uint32_t s_now = 1000000;

class TimerWidgets : public testing::Test {
protected:
    void SetUp() override
    {
        TimerWidget::s_serverTime = [] { return s_now; };
        for (const char* name : {"text_days_number", "text_hours_number", "text_mins_number", "text_colon1",
                                 "text_colon2"})
            m_panel->AddWidget(new TextLabel(name, "", uint32_t(0), TextLabel::kCentre));
    }
    void TearDown() override { TimerWidget::s_serverTime = nullptr; }

    String Shown(const char* _name) { return static_cast<TextLabel*>(m_panel->FindWidget(_name))->GetText(); }
    std::string Digits()
    {
        return std::string(Shown("text_days_number").CStr()) + " " + Shown("text_hours_number").CStr() + " " +
               Shown("text_mins_number").CStr();
    }

    SharedPtr<Dialog> m_panel{new Dialog("timer")};
};

} // namespace

TEST_F(TimerWidgets, DaysHoursMinutesOrInTheLastDayHoursMinutesSeconds)
{
    TimerWidget timer(TimerWidget::kServerTime);
    // The deadline is an absolute server time; 90061 seconds remain, which is 1 day, 1 hour, 1
    // minute and 1 second.
    timer.Bind(m_panel.Get(), s_now + 86400 + 3600 + 60 + 1, "no such child");
    EXPECT_EQ(Digits(), "01 01 01");
    EXPECT_TRUE(m_panel->FindWidget("text_colon1")->IsVisible()) << "odd seconds show the colons";

    // With 3725 seconds left, under a day, the same three labels switch to hours, minutes and
    // seconds.
    timer.SetTimeRemaining(s_now + 3600 + 2 * 60 + 5);
    EXPECT_EQ(Digits(), "01 02 05");
    s_now += 1;
    timer.Update(16);
    EXPECT_EQ(Digits(), "01 02 04");
    EXPECT_FALSE(m_panel->FindWidget("text_colon2")->IsVisible()) << "even seconds hide them";

    s_now += 4000; // past the end: the last values stay
    timer.Update(16);
    EXPECT_EQ(Digits(), "01 02 04");
}
