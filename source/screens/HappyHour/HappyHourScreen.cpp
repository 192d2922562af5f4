/*
 * Builds the popup's widgets in code on top of a skeleton, choosing them by the current animation
 * number, and handles the buttons. OnSetup stores raw pointers to the widgets, Update rewrites the
 * remaining-time line through one of them, and Close clears them before the base class closes. The
 * get-now button leads to WatchVideo, which subscribes to the advert manager's finished signal;
 * OnVideoFinished unsubscribes, tells the happy-hour manager and closes the screen.
 * m_waitingForVideo records whether that subscription exists, so connecting and disconnecting must
 * both keep it up to date.
 */
#include "source/screens/HappyHour/HappyHourScreen.h"

#include "engine/Localization/LocalizationHelper.h"
#include "engine/Spine/SpineButton.h"
#include "source/SpecialEvent/HappyHourManager.h"
#include "source/gui/NumberedTexts.h"
#include "source/gui/TextLabel.h"
#include "source/gui/spine/SpineText.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kPulsePauseMs = 1000;
constexpr int32_t kCloseMargin = 50;
constexpr int32_t kTitleFont = 3;
constexpr int32_t kDescriptionFont = 1;
constexpr int32_t kTopLineFont = 0;

// Numbered texts of the screen.
constexpr int32_t kTitle = 1811;
constexpr int32_t kGetNow = 1844;
constexpr int32_t kOkay = 6;
constexpr int32_t kLastChanceLine = 1845;
constexpr int32_t kMinutesLeft = 1850;
constexpr int32_t kSecondsLeft = 1851;
constexpr int32_t kRunningLines[] = {1812, 1813};
constexpr int32_t kLastChanceLines[] = {1814, 1815};
constexpr int32_t kEventOverLines[] = {1816, 1817, 1818};

// The shadow every heading and button label casts.
void SetHeadingShadow(SpineText& _text)
{
    _text.SetShadowColour(0, 0, 0, 102);
    _text.SetShadowOffset(2.0f, 3.0f);
}

// N is deduced from the array, so the two-line and the three-line texts share this helper. Each
// number becomes a line of its own, in array order.
template <size_t N>
void AddLines(SpineText& _text, const int32_t (&_lines)[N])
{
    for (int32_t line : _lines)
        _text.AddLine(GetNumberedText(line));
}

} // namespace

KELVANE_REGISTER_CLASS(HappyHourScreen);

HappyHourScreen::HappyHourScreen() : SpineScreen(kScreenId, kSkeleton) {}

HappyHourScreen::~HappyHourScreen()
{
    // A screen destroyed without Close may still be subscribed; when no video is awaited this does
    // nothing.
    DisconnectVideo();
}

Engine::String HappyHourScreen::FormatTimeRemaining(uint32_t _seconds)
{
    // Whole hours are dropped: 3725 seconds leave 125 after the modulo, which is 2 minutes.
    // Exactly 3600 gives 0 minutes and 0 seconds, and so an empty string.
    const int32_t minutes = int32_t(_seconds % 3600 / 60);
    const int32_t seconds = int32_t(_seconds % 60);
    // Minutes are rounded down and hide the seconds: 119 seconds reads as 1 minute, while 59 reads
    // as 59 seconds.
    if (minutes != 0)
        return Engine::ApplyParameters(GetNumberedText(kMinutesLeft), minutes);
    if (seconds != 0)
        return Engine::ApplyParameters(GetNumberedText(kSecondsLeft), seconds);
    return Engine::String();
}

void HappyHourScreen::StartTransitionIn(bool _reverse, bool _slide, bool _fade)
{
    // The base class goes first, because a skeleton that is still missing afterwards is the sign
    // that no face has been set up.
    SpineScreen::StartTransitionIn(_reverse, _slide, _fade);
    // Opened by its class name alone (the router): the running face.
    if (GetSkeleton() == nullptr)
        Setup(kRunningFace);
}

void HappyHourScreen::OnSetup()
{
    // Cleared before anything can return, so a face that lacks one of these widgets leaves null
    // behind instead of a pointer from the previous setup.
    m_topLine = m_description = nullptr;
    m_getNow = m_okay = m_close = nullptr;
    const int32_t face = GetAnimationNumber();
    if (face > 5)
        return;
    // A face spans two animation numbers, hence the range comparisons: 0 and 1 are the event over,
    // 2 and 3 the running hour, 4 and 5 the last chance.
    const bool eventOver = face < kRunningFace;
    const bool lastChance = face >= kLastChanceFace;

    Engine::SharedPtr<SpineWidget> root = Make<SpineWidget>("root");
    Engine::SharedPtr<SpineWidget> panel = root->Make<SpineWidget>("Root_Panel");
    Engine::SharedPtr<SpineWidget> buttons = panel->Make<SpineWidget>("Root_Buttons");
    // One of the two buttons is built, never both, so either m_okay or m_getNow stays null and
    // users of the getters have to check.
    if (eventOver) {
        Engine::SharedPtr<SpineButton> okay = buttons->Make<SpineButton>("Root_Button_Okay");
        okay->m_onClicked.Connect({this, &HappyHourScreen::OnCloseClicked});
        Hud::AttachSquashPulse(okay.Get(), kPulsePauseMs);
        Engine::SharedPtr<SpineText> label = okay->Make<SpineText>("Button_Text2");
        label->SetFontSize(kTitleFont);
        SetHeadingShadow(*label);
        label->AddLine(GetNumberedText(kOkay));
        m_okay = okay.Get();
    } else {
        Engine::SharedPtr<SpineButton> getNow = buttons->Make<SpineButton>("Root_Button_GetNow");
        getNow->m_onClicked.Connect({this, &HappyHourScreen::OnGetNowClicked});
        Hud::AttachSquashPulse(getNow.Get(), kPulsePauseMs);
        Engine::SharedPtr<SpineText> label = getNow->Make<SpineText>("Button_Text");
        label->SetFontSize(kTitleFont);
        SetHeadingShadow(*label);
        label->AddLine(GetNumberedText(kGetNow));
        m_getNow = getNow.Get();
    }

    Engine::SharedPtr<SpineWidget> top = panel->Make<SpineWidget>("Panel_Top");
    Engine::SharedPtr<SpineWidget> topRight = top->Make<SpineWidget>("Panel_TopRight");
    Engine::SharedPtr<SpineButton> close = topRight->Make<SpineButton>("Button_Close");
    close->m_onClicked.Connect({this, &HappyHourScreen::OnCloseClicked});
    close->ExpandHitArea(kCloseMargin);
    m_close = close.Get();

    Engine::SharedPtr<SpineText> description = panel->Make<SpineText>("Text_Description");
    description->SetFontSize(kDescriptionFont);
    description->SetColour(202, 102, 0, 255);
    if (eventOver)
        AddLines(*description, kEventOverLines);
    else if (lastChance)
        AddLines(*description, kLastChanceLines);
    else
        AddLines(*description, kRunningLines);
    m_description = description.Get();

    Engine::SharedPtr<SpineWidget> header = top->Make<SpineWidget>("Root_Header");
    Engine::SharedPtr<SpineText> title = header->Make<SpineText>("Text_Title");
    title->SetFontSize(kTitleFont);
    SetHeadingShadow(*title);
    title->AddLine(GetNumberedText(kTitle));

    // The event-over face has no top line. m_topLine stays null there, which also keeps Update
    // away from it.
    if (eventOver)
        return;
    Engine::SharedPtr<SpineText> topLine = top->Make<SpineText>("Text_TopLine");
    topLine->SetFontSize(kTopLineFont);
    if (lastChance) {
        topLine->SetColour(204, 0, 34, 255);
        SetHeadingShadow(*topLine);
        topLine->AddLine(GetNumberedText(kLastChanceLine));
    } else {
        topLine->SetColour(202, 102, 0, 255);
        // Without a manager the time counts as 0, which formats to an empty string, so no line is
        // added.
        const HappyHourManager* manager = HappyHourManager::Find();
        const Engine::String left = FormatTimeRemaining(manager != nullptr ? manager->GetTimeRemaining() : 0);
        if (!left.IsEmpty())
            topLine->AddLine(left);
    }
    m_topLine = topLine.Get();
}

bool HappyHourScreen::Update()
{
    const int32_t face = GetAnimationNumber();
    // The last-chance face has a top line too, but with a fixed text, so the animation number is
    // checked as well as the pointer.
    if (m_topLine != nullptr && (face == kRunningFace || face == kRunningFace + 1)) {
        const HappyHourManager* manager = HappyHourManager::Find();
        const Engine::String left = FormatTimeRemaining(manager != nullptr ? manager->GetTimeRemaining() : 0);
        const std::vector<TextLabel*>& lines = m_topLine->GetLines();
        // The list is empty when setup had no time to show. Comparing first means the label is set
        // only when its text changes, about once a minute while minutes are shown, and not on
        // every frame.
        if (!lines.empty() && !(lines.front()->GetText() == left))
            lines.front()->SetText(left, false);
    }
    return SpineScreen::Update();
}

void HappyHourScreen::Close()
{
    DisconnectVideo();
    // Cleared before the base class closes, so that Update and the getters no longer reach widgets
    // of a skeleton that is on its way out.
    m_topLine = m_description = nullptr;
    m_getNow = m_okay = m_close = nullptr;
    SpineScreen::Close();
}

bool HappyHourScreen::WatchVideo()
{
    Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance();
    // The order of the tests matters: a second tap while a video is awaited stops before ShowAd,
    // so it neither requests another advert nor connects the handler twice.
    if (m_waitingForVideo || adverts == nullptr || !adverts->ShowAd(kHappyHourAdType))
        return false;
    // Connected only once ShowAd has accepted, so a refusal leaves nothing to undo. This counts on
    // the signal coming after ShowAd has returned.
    adverts->AdFinishedSignal.Connect({this, &HappyHourScreen::OnVideoFinished});
    m_waitingForVideo = true;
    return true;
}

void HappyHourScreen::OnVideoFinished()
{
    // Unsubscribing first means a video reports to the manager once, and the DisconnectVideo
    // inside Close then finds nothing left to do.
    DisconnectVideo();
    if (HappyHourManager* manager = HappyHourManager::Find())
        manager->OnVideoWatched();
    Close();
}

void HappyHourScreen::DisconnectVideo()
{
    // Makes repeated calls harmless, which is needed because OnVideoFinished, Close and the
    // destructor may all run this for the same video.
    if (!m_waitingForVideo)
        return;
    m_waitingForVideo = false;
    if (Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance())
        adverts->AdFinishedSignal.Disconnect({this, &HappyHourScreen::OnVideoFinished});
}

} // namespace Kelvane::Fizzgrove
