#pragma once
#include "platform/services/RunLoop.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Kelvane::Platform {

// Stands in for an ad network's SDK, which this machine does not have. Each network (by name)
// answers loads and showings from a script of timed steps: ready, no fill, disabled, a load error
// or silence for a load; shown, clicked, completed, hidden or a show error for a showing. Steps
// come from test calls or from the file the setting KELVANE_AD_SCRIPT names, read on first use:
//
//     # <network> <step> [<delay seconds> [<code> [<message>]]]
//     AdColony  ready      0.5
//     AdColony  shown      0.2
//     AdColony  completed  3
//     AdColony  hidden     0.5
//     UnityAds  nofill     1
//
// Load steps are ready, nofill, disabled, loaderror, silent (never answers) and expired (the ad a
// ready step just loaded expires, when it follows that step); show steps are shown, clicked,
// completed, hidden and showerror. A load takes the next load step of its network (ready after
// 1 s when none is left); a showing takes show steps up to and including hidden or
// showerror (only shown when the script has none: the card stays until the player closes it). Delays
// count from the step before. A malformed line is reported with the file and line and skipped.
//
// While an ad shows, the network shows a plain full-screen card with its name; the host draws it
// from ShownCard and passes a tap on its close control to CloseCard. Main thread only; steps fire
// from the main run loop's timers.
class AdNetwork
{
public:
    enum class Event : int32_t {
        Ready,
        NoFill,
        Disabled,
        LoadError,
        Silent,
        Expired,
        Shown,
        Clicked,
        Completed,
        Hidden,
        ShowError,
    };
    // Waiting: a load is under way or was never answered.
    enum class ZoneState : int32_t { Unknown, Waiting, Ready, NoFill, Disabled, Failed };

    struct Step
    {
        Event event = Event::Ready;
        double delay = 0.0;
        int32_t code = 0;
        std::string message;
    };

    // What a step delivered tells its listener. For Hidden, completed says whether the showing's
    // Completed step came first and clicked whether the player clicked through.
    struct Answer
    {
        Event event = Event::Ready;
        std::string zone;
        int32_t code = 0;
        std::string message;
        bool completed = false;
        bool clicked = false;
    };

    class Listener
    {
    public:
        virtual void OnAdNetworkAnswer(const Answer& _answer) = 0;

    protected:
        ~Listener() = default;
    };

    // What the network was told, for tests and logs.
    struct Record
    {
        bool configured = false;
        std::string appId;
        std::vector<std::string> zones;
        bool testMode = false;
        bool childDirected = false;
        std::string mediationName;
        std::string mediationVersion;
        std::vector<int32_t> ordinals; // the ad ordinals (session depths) showings passed, in order
        int32_t loads = 0;        // loads asked for
        int32_t shows = 0;        // showings started
        std::string loadedFrom;   // "markup" when the last load came from a bid payload
    };

    // The card of the ad on screen.
    struct Card
    {
        std::string network;
        std::string zone;
    };

    // The network of that name, made on first use; it lives until the process ends.
    static AdNetwork& Named(const std::string& _name);
    // Forgets every network's steps, records and pending answers (tests).
    static void ResetAll();
    // Reads a script file into the networks' steps; false, with each bad line reported, when a
    // line could not be read or the file cannot be opened.
    static bool LoadScript(const std::string& _path);
    // The card shown, or null.
    static const Card* ShownCard();
    // The player closed the card: the showing ends with Hidden at once.
    static void CloseCard();

    const std::string& GetName() const { return m_name; }
    void AddStep(const Step& _step);
    void AddStep(Event _event, double _delay = 0.0, int32_t _code = 0, const std::string& _message = "");
    Record& GetRecord() { return m_record; }

    // Configures the network with its app id and zones; the listener hears Ready with an empty
    // zone once it is done (at the next run of the loop).
    void Configure(const std::string& _appId, const std::vector<std::string>& _zones, Listener* _listener);
    bool IsConfigured() const { return m_record.configured; }
    void Load(const std::string& _zone, Listener* _listener);
    ZoneState GetZoneState(const std::string& _zone) const;
    bool IsCached(const std::string& _zone) const { return GetZoneState(_zone) == ZoneState::Ready; }
    // Starts showing the zone's cached ad with the ad ordinal (0: none passed); false when none is
    // cached or another ad of the network shows.
    bool Show(const std::string& _zone, int32_t _ordinal, Listener* _listener);
    // Drops every pending answer to the listener (it is going away).
    void Forget(Listener* _listener);

    static const char* EventName(Event _event);
    static std::optional<Event> EventFromName(const std::string& _name);

private:
    explicit AdNetwork(std::string _name) : m_name(std::move(_name)) {}
    struct Pending
    {
        RunLoop::TimerId timer;
        Listener* listener;
    };
    // Delivers the answer after the delay, updating the zone first.
    void Schedule(double _delay, Listener* _listener, const Answer& _answer);
    void Deliver(RunLoop::TimerId _timer, Listener* _listener, Answer _answer);
    std::optional<Step> TakeStep(bool _load);
    void EndShowing(bool _completed, bool _clicked);

    std::string m_name;
    std::vector<Step> m_steps;
    Record m_record;
    std::map<std::string, ZoneState> m_zones;
    std::vector<Pending> m_pending;
    // The showing under way.
    Listener* m_showing = nullptr;
    std::string m_showingZone;
    bool m_showCompleted = false;
    bool m_showClicked = false;
};

} // namespace Kelvane::Platform
