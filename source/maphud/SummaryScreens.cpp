#include "source/maphud/SummaryScreens.h"

#include "engine/Application/DeviceServices.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"
#include "source/gui/Widget.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SummaryScreenWin);
KELVANE_REGISTER_CLASS(GeneralLoseScreen);

namespace {

constexpr int32_t kGuestChallengeKind = 1;
constexpr const char* kGuestChallengeLayoutName = "screen_guest_challenge_level_win.json";
constexpr int32_t kGuestChallengeScreenId = 42;
constexpr const char* kStarNames[SummaryScreen::kMaxStars] = {"star1", "star2", "star3"};

} // namespace

void ScoreCountUp::Advance(float _ms)
{
    if (elapsed <= float(duration)) {
        elapsed += _ms / 1000.0f;
        const float t = elapsed / float(duration) - 1.0f;
        // Past the duration t^3 + 1 would overshoot; the count rests on the target.
        current = t >= 0.0f ? target : uint32_t(double(target) * double(t * t * t + 1.0f));
    } else {
        current = target;
    }
}

void SummaryScreen::SetResult(const LevelSummaryResult& _result)
{
    m_result = _result;
    if (IsLayoutBound())
        ShowResult();
}

void SummaryScreen::OnLayoutLoaded()
{
    for (int32_t i = 0; i < kMaxStars; ++i)
        m_stars[size_t(i)] = FindInPanel(kStarNames[i]);
    // The third star faces the first.
    if (m_stars[2] != nullptr)
        m_stars[2]->SetScaleX(-1.0f);
    ShowResult();
}

Widget* SummaryScreen::FindInPanel(const char* _name) const
{
    Widget* widget = FindPanelWidget(*this, kPanelName, _name);
    if (widget == nullptr)
        Engine::LogError((std::string(m_layoutName) + ": no widget \"" + _name + "\" in \"" + kPanelName + "\"").c_str());
    return widget;
}

template <typename T>
Button* SummaryScreen::ConnectButton(const char* _name, void (T::*_handler)(const Engine::String&))
{
    auto* button = dynamic_cast<Button*>(FindPanelWidget(*this, kPanelName, _name));
    if (button == nullptr)
        return nullptr;
    T* self = static_cast<T*>(this);
    button->m_clickSignal.Disconnect({self, _handler});
    button->m_clickSignal.Connect({self, _handler});
    return button;
}

void SummaryScreen::ShowResult()
{
    SetScoreText(uint32_t(m_result.score));
    for (int32_t i = 0; i < kMaxStars; ++i) {
        if (m_stars[size_t(i)] != nullptr)
            m_stars[size_t(i)]->SetVisible(i < m_result.stars);
    }
    if (Widget* feather = FindPanelWidget(*this, kPanelName, "feather"))
        feather->SetVisible(m_result.featherEarned);
}

void SummaryScreen::SetScoreText(uint32_t _score)
{
    if (auto* label = dynamic_cast<TextLabel*>(FindInPanel("text_level_score")))
        label->SetText(Engine::String::FromInt(int32_t(_score)), false);
}

void SummaryScreen::LeaveForTheMap()
{
    // The map lives in the screens above this layer: it is asked for by name; the title
    // screen stands in where no map is built.
    if (Hud::GetInstance().ShowScreenByClassName("MapScreen") == nullptr)
        Hud::GetInstance().ShowSignIn();
}

void SummaryScreen::StartLevelAgain()
{
    if (m_result.level == nullptr || Hud::GetInstance().StartLevel(m_result.level) == nullptr)
        Hud::GetInstance().ShowSignIn();
}

BaseWinScreen::BaseWinScreen(int32_t _kind)
    : SummaryScreen(_kind == kGuestChallengeKind ? kGuestChallengeLayoutName : SummaryScreenWin::kLayoutName,
                    _kind == kGuestChallengeKind ? kGuestChallengeScreenId : ScreenId::kWin)
{
}

void BaseWinScreen::SetResult(const LevelSummaryResult& _result)
{
    m_countUp.Restart(uint32_t(std::max(_result.score, 0)));
    SummaryScreen::SetResult(_result);
}

bool BaseWinScreen::IsTransitioning()
{
    return s_canShowScreen != nullptr && !s_canShowScreen();
}

void BaseWinScreen::ShowResult()
{
    ConnectButton(BaseWinScreen::kTryAgainButton, &BaseWinScreen::OnTryAgainClicked);
    ConnectButton(BaseWinScreen::kContinueButton, &BaseWinScreen::OnContinueClicked);
    SummaryScreen::ShowResult();
    // Everything starts hidden and appears in turn: the earned stars, then the feather.
    m_revealCount = 0;
    m_nextReveal = 0;
    m_revealWait = 0;
    for (int32_t i = 0; i < kMaxStars; ++i) {
        if (m_stars[size_t(i)] != nullptr && i < m_result.stars)
            m_reveals[m_revealCount++] = m_stars[size_t(i)];
    }
    Widget* feather = FindPanelWidget(*this, kPanelName, "feather");
    if (feather != nullptr && m_result.featherEarned)
        m_reveals[m_revealCount++] = feather;
    for (size_t i = 0; i < m_revealCount; ++i)
        m_reveals[i]->SetVisible(false);
    SetScoreText(m_countUp.current);
}

void BaseWinScreen::UpdateScreen(uint32_t _frameTime)
{
    SummaryScreen::UpdateScreen(_frameTime);
    if (IsTransitioning())
        return;
    if (m_continuePending) {
        m_continuePending = false;
        OnContinue();
        return;
    }
    if (IsLayoutBound())
        StepRevealsAndCount(_frameTime);
    UpdateContent(_frameTime);
}

void BaseWinScreen::StepRevealsAndCount(uint32_t _frameTime)
{
    if (m_nextReveal < m_revealCount) {
        m_revealWait += _frameTime;
        if (m_nextReveal == 0 || m_revealWait >= kRevealMs) {
            m_reveals[m_nextReveal++]->SetVisible(true);
            m_revealWait = 0;
        }
    }
    if (!m_countUp.IsDone()) {
        m_countUp.Advance(2.0f * float(_frameTime));
        SetScoreText(m_countUp.current);
    }
}

void BaseWinScreen::OnContinueClicked(const Engine::String&)
{
    // During a transition the press waits for its end; pressing again adds nothing.
    if (IsTransitioning())
        m_continuePending = true;
    else
        OnContinue();
}

bool BaseWinScreen::HandleBack()
{
    OnContinueClicked(Engine::String::Empty);
    return true;
}

void SummaryScreenWin::ShowResult()
{
    BaseWinScreen::ShowResult();
    if (auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget(kPanelName))) {
        main->SetLabelText("text_level_name",
                           m_result.hardLevel ? Engine::Localization::GetText("Hard Level")
                                              : Engine::Localization::GetText(
                                                    "LEVEL %s", Engine::String::FromInt(int32_t(m_result.levelNumber))));
    }
    for (const auto& [name, shown] : {std::pair{"normal_level", !m_result.hardLevel}, std::pair{"hard_level", m_result.hardLevel}}) {
        if (Widget* mark = GetLayout()->FindWidget(name))
            mark->SetVisible(shown);
    }
}

void SummaryScreenWin::UpdateContent(uint32_t)
{
    if (!m_requestStoreReview)
        return;
    m_requestStoreReview = false;
    Engine::DisplayRateApp();
}

void SummaryScreenWin::OnTryAgainPressed()
{
    if (!m_requestStoreReview)
        StartLevelAgain();
}

void SummaryScreenWin::OnContinue()
{
    if (m_requestStoreReview)
        return;
    ++m_continues;
    LeaveForTheMap();
}

void BaseSummaryScreenLose::ShowResult()
{
    ConnectButton(kTryAgainButton, &BaseSummaryScreenLose::OnTryAgainClicked);
    ConnectButton(kBackButton, &BaseSummaryScreenLose::OnBackClicked);
    SummaryScreen::ShowResult();
}

bool BaseSummaryScreenLose::HandleBack()
{
    LeaveForTheMap();
    return true;
}

} // namespace Kelvane::Fizzgrove
