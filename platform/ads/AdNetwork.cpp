/*
 * Plays the part of ad networks by turning queued steps into run loop timers. Load and Show take
 * steps from the network's queue and schedule one answer for each; when a timer fires, Deliver
 * first updates the zone and showing state and then calls the listener. The networks and the one
 * card on screen live in a single shared object, so a card belongs to the whole process while
 * steps, zones and pending timers belong to a network. Timers hold a plain pointer to their
 * network and listener, so they must be cancelled before either goes away.
 */
#include "platform/ads/AdNetwork.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace Kelvane::Platform {

namespace {

constexpr double kDefaultLoadSeconds = 1.0;
constexpr const char* kScriptSetting = "KELVANE_AD_SCRIPT";

struct EventName {
    AdNetwork::Event event;
    const char* name;
};
// Read in both directions, by EventName and EventFromName. An event without a row prints as
// "unknown" and cannot be named in a script.
constexpr EventName kEventNames[] = {
    {AdNetwork::Event::Ready, "ready"},         {AdNetwork::Event::NoFill, "nofill"},
    {AdNetwork::Event::Disabled, "disabled"},   {AdNetwork::Event::LoadError, "loaderror"},
    {AdNetwork::Event::Silent, "silent"},       {AdNetwork::Event::Expired, "expired"},
    {AdNetwork::Event::Shown, "shown"},
    {AdNetwork::Event::Clicked, "clicked"},     {AdNetwork::Event::Completed, "completed"},
    {AdNetwork::Event::Hidden, "hidden"},       {AdNetwork::Event::ShowError, "showerror"},
};

// Rests on the order of the enum: Ready to Expired are load events, Shown and what follows are
// show events. A new load event must stand before Expired.
bool IsLoadEvent(AdNetwork::Event _event)
{
    return _event <= AdNetwork::Event::Expired;
}

struct Networks {
    std::map<std::string, std::unique_ptr<AdNetwork>> byName;
    std::optional<AdNetwork::Card> card;
    bool scriptRead = false;
};

Networks& GetNetworks()
{
    static Networks networks;
    return networks;
}

void Report(const std::string& _text)
{
    LogError(_text.c_str());
}

} // namespace

AdNetwork& AdNetwork::Named(const std::string& _name)
{
    Networks& networks = GetNetworks();
    if (!networks.scriptRead) {
        // Set before the script is read, because LoadScript calls Named for each good line and
        // would otherwise start reading the script again without end.
        networks.scriptRead = true;
        if (const char* script = std::getenv(kScriptSetting); script != nullptr && script[0] != '\0')
            LoadScript(script);
    }
    // A new name gets an empty pointer here, filled just below. The network is held by pointer, so
    // references handed out stay good as more names are added.
    std::unique_ptr<AdNetwork>& network = networks.byName[_name];
    if (!network)
        network.reset(new AdNetwork(_name));
    return *network;
}

void AdNetwork::ResetAll()
{
    Networks& networks = GetNetworks();
    // The timers' calls hold a pointer to their network, so they are cancelled before the networks
    // are destroyed. References got from Named earlier end with the clear below.
    for (auto& [name, network] : networks.byName)
        for (const Pending& pending : network->m_pending)
            RunLoop::Main().CancelTimer(pending.timer);
    networks.byName.clear();
    networks.card.reset();
    networks.scriptRead = true; // a test's reset also stands for the setting's script
}

bool AdNetwork::LoadScript(const std::string& _path)
{
    std::ifstream file(_path);
    if (!file) {
        Report("ad network script " + _path + ": cannot be opened");
        return false;
    }
    bool allRead = true;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::istringstream fields(line);
        std::string network, event;
        // Blank lines and comments are passed over without a report, but still count in the line
        // number.
        if (!(fields >> network) || network[0] == '#')
            continue;
        Step step;
        const std::optional<Event> known = fields >> event ? EventFromName(event) : std::nullopt;
        bool good = known.has_value();
        if (good) {
            step.event = *known;
            // Skipping white space before asking for the end makes trailing blanks count as no
            // field. "nofill" alone keeps delay 0, while "nofill -3" is a bad line.
            if (fields >> std::ws; !fields.eof())
                good = static_cast<bool>(fields >> step.delay) && step.delay >= 0.0 && step.delay < 1e6;
            // A code must come before any message: in "loaderror 0 7 The network says no" the
            // delay is 0, the code 7 and the rest the message. A word in the code's place makes
            // the line bad.
            if (good && (fields >> std::ws, !fields.eof()))
                good = static_cast<bool>(fields >> step.code);
            if (good) {
                std::getline(fields >> std::ws, step.message);
            }
        }
        if (!good) {
            Report("ad network script " + _path + " line " + std::to_string(number)
                   + ": expected <network> <step> [<delay seconds> [<code> [<message>]]]");
            allRead = false;
            continue;
        }
        // Steps are appended at once, so the good lines around a bad one take effect even though
        // the result is false.
        Named(network).AddStep(step);
    }
    return allRead;
}

const AdNetwork::Card* AdNetwork::ShownCard()
{
    const std::optional<Card>& card = GetNetworks().card;
    return card ? &*card : nullptr;
}

void AdNetwork::CloseCard()
{
    Networks& networks = GetNetworks();
    if (!networks.card)
        return;
    auto found = networks.byName.find(networks.card->network);
    if (found == networks.byName.end()) {
        networks.card.reset();
        return;
    }
    AdNetwork& network = *found->second;
    // Passes on what the showing has gathered so far, so an ad closed after its Completed step
    // still reports completed.
    network.EndShowing(network.m_showCompleted, network.m_showClicked);
}

void AdNetwork::AddStep(const Step& _step)
{
    m_steps.push_back(_step);
}

void AdNetwork::AddStep(Event _event, double _delay, int32_t _code, const std::string& _message)
{
    AddStep(Step{_event, _delay, _code, _message});
}

void AdNetwork::Configure(const std::string& _appId, const std::vector<std::string>& _zones, Listener* _listener)
{
    m_record.appId = _appId;
    m_record.zones = _zones;
    m_record.configured = true;
    // The zone is left empty, which keeps Deliver from marking any zone as ready.
    Answer answer;
    answer.event = Event::Ready;
    Schedule(0.0, _listener, answer);
}

void AdNetwork::Load(const std::string& _zone, Listener* _listener)
{
    ++m_record.loads;
    const std::optional<Step> step = TakeStep(true);
    const Step chosen = step ? *step : Step{Event::Ready, kDefaultLoadSeconds, 0, ""};
    // Replaces an earlier Ready too, so the zone does not count as cached until this load is
    // answered. A silent step leaves it here.
    m_zones[_zone] = ZoneState::Waiting;
    if (chosen.event == Event::Silent)
        return;
    Answer answer;
    answer.event = chosen.event;
    answer.zone = _zone;
    answer.code = chosen.code;
    answer.message = chosen.message;
    Schedule(chosen.delay, _listener, answer);
    // An expiry right behind a ready step ends the ad it loaded.
    if (chosen.event == Event::Ready && !m_steps.empty() && m_steps.front().event == Event::Expired) {
        // The front step is known to be a load step, so TakeStep returns just that one. With ready
        // at 0.5 and expired at 3 the expiry comes 3.5 s after the load.
        const Step expiry = *TakeStep(true);
        Answer expired;
        expired.event = Event::Expired;
        expired.zone = _zone;
        Schedule(chosen.delay + expiry.delay, _listener, expired);
    }
}

AdNetwork::ZoneState AdNetwork::GetZoneState(const std::string& _zone) const
{
    auto found = m_zones.find(_zone);
    return found == m_zones.end() ? ZoneState::Unknown : found->second;
}

bool AdNetwork::Show(const std::string& _zone, int32_t _ordinal, Listener* _listener)
{
    if (!IsCached(_zone) || m_showing != nullptr)
        return false;
    ++m_record.shows;
    if (_ordinal > 0)
        m_record.ordinals.push_back(_ordinal);
    // Starting the showing uses up the ad: a second Show of the zone fails until another load is
    // answered with Ready.
    m_zones[_zone] = ZoneState::Unknown;
    m_showing = _listener;
    m_showingZone = _zone;
    m_showCompleted = false;
    m_showClicked = false;
    GetNetworks().card = Card{m_name, _zone};
    // Without a script the ad shows until the player closes it.
    std::vector<Step> steps;
    while (steps.empty() || (steps.back().event != Event::Hidden && steps.back().event != Event::ShowError)) {
        // Show steps that run out before a hidden or showerror leave the showing open, to be ended
        // by CloseCard or Forget.
        const std::optional<Step> step = TakeStep(false);
        if (!step)
            break;
        steps.push_back(*step);
    }
    if (steps.empty())
        steps.push_back(Step{Event::Shown, 0.0, 0, ""});
    // Adds up the delays, as every timer is started now: shown 0.5, completed 1 and hidden 1 fire
    // at 0.5, 1.5 and 2.5 s.
    double delay = 0.0;
    for (const Step& step : steps) {
        delay += step.delay;
        Answer answer;
        answer.event = step.event;
        answer.zone = _zone;
        answer.code = step.code;
        answer.message = step.message;
        Schedule(delay, _listener, answer);
    }
    return true;
}

void AdNetwork::Forget(Listener* _listener)
{
    auto mine = [&](const Pending& _pending) { return _pending.listener == _listener; };
    for (const Pending& pending : m_pending)
        if (mine(pending))
            RunLoop::Main().CancelTimer(pending.timer);
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), mine), m_pending.end());
    // The showing ends without a Hidden answer. The card is taken down only if it carries this
    // network's name, since another network's showing may have replaced it.
    if (m_showing == _listener) {
        m_showing = nullptr;
        if (GetNetworks().card && GetNetworks().card->network == m_name)
            GetNetworks().card.reset();
    }
}

const char* AdNetwork::EventName(Event _event)
{
    for (const auto& [event, name] : kEventNames)
        if (event == _event)
            return name;
    return "unknown";
}

std::optional<AdNetwork::Event> AdNetwork::EventFromName(const std::string& _name)
{
    for (const auto& [event, name] : kEventNames)
        if (_name == name)
            return event;
    return std::nullopt;
}

void AdNetwork::Schedule(double _delay, Listener* _listener, const Answer& _answer)
{
    // The timer's id is known only once it is made; the call finds its entry by it.
    auto id = std::make_shared<RunLoop::TimerId>(0);
    *id = RunLoop::Main().AddTimer(_delay, false, [this, id, _listener, _answer] { Deliver(*id, _listener, _answer); });
    // Relies on AddTimer returning before the call runs, even for a delay of 0; Deliver looks for
    // this entry.
    m_pending.push_back({*id, _listener});
}

void AdNetwork::Deliver(RunLoop::TimerId _timer, Listener* _listener, Answer _answer)
{
    // The timer has fired, so its entry goes first; a Forget from within the listener then finds
    // only timers still to come.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const Pending& _pending) { return _pending.timer == _timer; }),
                    m_pending.end());
    switch (_answer.event) {
    case Event::Ready:
        if (!_answer.zone.empty())
            m_zones[_answer.zone] = ZoneState::Ready;
        break;
    case Event::NoFill:
        m_zones[_answer.zone] = ZoneState::NoFill;
        break;
    case Event::Disabled:
        m_zones[_answer.zone] = ZoneState::Disabled;
        break;
    case Event::LoadError:
        m_zones[_answer.zone] = ZoneState::Failed;
        break;
    case Event::Expired:
        // An ad already shown (Unknown) or a newer load (Waiting) is left as it is.
        if (m_zones[_answer.zone] == ZoneState::Ready)
            m_zones[_answer.zone] = ZoneState::Unknown;
        break;
    case Event::Completed:
        m_showCompleted = true;
        break;
    case Event::Clicked:
        m_showClicked = true;
        break;
    case Event::Hidden:
    case Event::ShowError:
        // The showing ends: its card goes and the zone has no ad until the next load.
        m_showing = nullptr;
        GetNetworks().card.reset();
        _answer.completed = m_showCompleted;
        _answer.clicked = m_showClicked;
        break;
    default:
        break;
    }
    // Called last, so the listener sees the new state and can start another load or showing from
    // inside its answer.
    if (_listener != nullptr)
        _listener->OnAdNetworkAnswer(_answer);
}

// Takes the first step of the wanted kind and leaves the other kind in place, so each keeps its
// own order. From ready, shown, hidden, loaderror, a load takes ready, a showing takes shown and
// hidden, and the next load takes loaderror.
std::optional<AdNetwork::Step> AdNetwork::TakeStep(bool _load)
{
    auto found = std::find_if(m_steps.begin(), m_steps.end(),
                              [&](const Step& _step) { return IsLoadEvent(_step.event) == _load; });
    if (found == m_steps.end())
        return std::nullopt;
    Step step = *found;
    m_steps.erase(found);
    return step;
}

void AdNetwork::EndShowing(bool _completed, bool _clicked)
{
    // Kept in a local because Deliver clears m_showing.
    Listener* listener = m_showing;
    // The rest of the showing's script is dropped with its timers.
    for (const Pending& pending : m_pending)
        if (pending.listener == listener)
            RunLoop::Main().CancelTimer(pending.timer);
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const Pending& _pending) { return _pending.listener == listener; }),
                    m_pending.end());
    Answer answer;
    answer.event = Event::Hidden;
    answer.zone = m_showingZone;
    m_showCompleted = _completed;
    m_showClicked = _clicked;
    // Called directly with 0 in place of a timer's id, so the listener hears Hidden before
    // CloseCard returns. Deliver takes the two flags from the members set above.
    Deliver(0, listener, answer);
}

} // namespace Kelvane::Platform
