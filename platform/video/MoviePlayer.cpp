/*
 * Runs a movie from opening to end around a clock made of a base time plus the run loop time since
 * playing began. PrepareToPlay opens the source on a thread, which posts OnOpened back to the main
 * run loop; from then on the pump's Update decodes up to the clock until Finish. Work posted to
 * the loop carries a weak pointer to m_alive and does nothing once the player is gone. A player
 * opens its movie at most once, and after Finish it does not play again.
 */
#include "platform/video/MoviePlayer.h"

#include "platform/log/Log.h"
#include "platform/services/Module.h"
#include "platform/services/RunLoop.h"
#include "platform/video/MovieSound.h"
#include "platform/video/MovieSource.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace Kelvane::Platform {

namespace {

// The video module, loaded on first use; null when it cannot load (the reason is logged once).
const VideoModule* Module()
{
    // Several opening threads may arrive here together; the static's initialiser runs once while
    // the others wait. A failure is remembered too, so loading is not tried again.
    static const VideoModule* const module = [] {
        std::string error;
        auto entry = reinterpret_cast<const VideoModule* (*)()>(LoadModuleEntry(kVideoModuleFile, kVideoModuleEntry, error));
        if (entry == nullptr)
            LogError(error.c_str());
        return entry != nullptr ? entry() : nullptr;
    }();
    return module;
}

} // namespace

// Shared by the player and its opening thread. The lock covers source and networkFailure, while
// abandoned is atomic because FFmpeg polls it without the lock.
struct MoviePlayer::Opening
{
    std::atomic<bool> abandoned{false};
    std::mutex lock;
    std::unique_ptr<MovieSource> source; // handed over once open
    bool networkFailure = false;
    std::thread thread;
};

MoviePlayer::MoviePlayer(std::string _url) : m_url(std::move(_url)), m_alive(std::make_shared<bool>(true))
{
    m_pump = RunLoop::Main().AddPump([this] { Update(); });
}

MoviePlayer::~MoviePlayer()
{
    // The pump holds a bare this, so it goes first. The thread must then be joined, as destroying
    // a joinable std::thread ends the program; raising the flag beforehand keeps that wait short.
    RunLoop::Main().RemovePump(m_pump);
    if (m_opening != nullptr) {
        m_opening->abandoned = true;
        if (m_opening->thread.joinable())
            m_opening->thread.join();
    }
}

void MoviePlayer::Notify(void (MoviePlayer::*_call)())
{
    RunLoop::Main().Post([alive = std::weak_ptr<bool>(m_alive), this, _call] {
        if (!alive.expired())
            (this->*_call)();
    });
}

void MoviePlayer::NotifyLoadState()
{
    if (m_delegate != nullptr)
        m_delegate->LoadStateChanged(*this);
}

void MoviePlayer::NotifyPlaybackState()
{
    if (m_delegate != nullptr)
        m_delegate->PlaybackStateChanged(*this);
}

void MoviePlayer::PrepareToPlay()
{
    // m_opening is never reset, so this also turns away calls made after the movie has opened.
    if (m_opening != nullptr || m_finished)
        return;
    m_opening = std::make_shared<Opening>();
    std::shared_ptr<Opening> opening = m_opening;
    // The thread works on its own copy of the URL and on the shared Opening. It hands this on
    // without using it, and the posted call checks alive on the main loop first.
    opening->thread = std::thread([opening, url = m_url, alive = std::weak_ptr<bool>(m_alive), this] {
        bool networkFailure = false;
        std::unique_ptr<MovieSource> source;
        if (const VideoModule* module = Module())
            source.reset(module->open(url, &opening->abandoned, networkFailure));
        {
            std::lock_guard<std::mutex> guard(opening->lock);
            opening->source = std::move(source);
            opening->networkFailure = networkFailure;
        }
        RunLoop::Main().Post([alive, this] {
            if (!alive.expired())
                OnOpened();
        });
    });
}

bool MoviePlayer::IsPreparedToPlay() const
{
    return m_decoder != nullptr;
}

void MoviePlayer::OnOpened()
{
    std::unique_ptr<MovieSource> source;
    bool networkFailure = false;
    {
        std::lock_guard<std::mutex> guard(m_opening->lock);
        source = std::move(m_opening->source);
        networkFailure = m_opening->networkFailure;
    }
    // The thread posted this call as its last step, so the wait is brief. Joining here also leaves
    // nothing for the destructor to join.
    m_opening->thread.join();
    if (source == nullptr) {
        const Error failure{kErrorDomain, networkFailure ? kNetworkErrorCode : kOtherErrorCode};
        Finish(kFinishPlaybackError, &failure);
        return;
    }
    m_decoder = std::move(source);
    m_duration = m_decoder->Duration();
    if (m_decoder->HasSound())
        m_sound = MovieSound::Open();
    // Zero and the -1 that the header mentions both fail this test and start from the beginning.
    // The clock's base has to move together with the source.
    if (m_initialTime > 0.0) {
        m_decoder->Seek(m_initialTime);
        m_baseTime = m_initialTime;
    }
    // The whole file is open: it can play through.
    m_loadState = kLoadStatePlayable | kLoadStatePlaythroughOK;
    // Called directly, since OnOpened already runs from the main run loop.
    NotifyLoadState();
    if (m_playWhenReady)
        SetPlaybackState(kPlaybackPlaying);
}

// With a base of 12.0, a clock start of 100.0 and a loop time of 103.5, a playing movie is at
// 15.5. When not playing, the base alone is the position.
double MoviePlayer::GetCurrentPlaybackTime() const
{
    if (m_playbackState != kPlaybackPlaying)
        return m_baseTime;
    return m_baseTime + (RunLoop::Main().Now() - m_clockStart);
}

void MoviePlayer::SetCurrentPlaybackTime(double _seconds)
{
    m_baseTime = std::max(0.0, _seconds);
    m_clockStart = RunLoop::Main().Now();
    if (m_decoder == nullptr)
        return;
    m_decoder->Seek(m_baseTime);
    if (m_sound != nullptr) {
        m_sound->Clear();
        if (m_playbackState == kPlaybackPlaying)
            m_sound->Play();
    }
}

void MoviePlayer::SetPlaybackState(int _state)
{
    if (_state == m_playbackState)
        return;
    // Must come before the state changes, because the time is computed under the old state.
    // Pausing 3 seconds after a start at 2.0 stores 5.0; with the state set first it would fall
    // back to 2.0.
    m_baseTime = GetCurrentPlaybackTime();
    m_clockStart = RunLoop::Main().Now();
    m_playbackState = _state;
    if (m_sound != nullptr) {
        if (_state == kPlaybackPlaying)
            m_sound->Play();
        else
            m_sound->Pause();
    }
    Notify(&MoviePlayer::NotifyPlaybackState);
}

void MoviePlayer::Play()
{
    if (m_finished)
        return;
    // Not open yet: the wish is remembered, and OnOpened starts playing.
    if (m_decoder == nullptr) {
        m_playWhenReady = true;
        PrepareToPlay();
        return;
    }
    SetPlaybackState(kPlaybackPlaying);
}

void MoviePlayer::Pause()
{
    if (m_playbackState == kPlaybackPlaying)
        SetPlaybackState(kPlaybackPaused);
}

void MoviePlayer::Stop()
{
    SetPlaybackState(kPlaybackStopped);
    if (m_opening != nullptr)
        m_opening->abandoned = true;
}

void MoviePlayer::Finish(int _reason, const Error* _error)
{
    if (m_finished)
        return;
    // Set before anything else, so the end is reported once and Update stops decoding.
    m_finished = true;
    if (m_playbackState == kPlaybackPlaying)
        SetPlaybackState(kPlaybackStopped);
    // Copied because the caller's Error may be a local, as in OnOpened, and gone when the posted
    // call runs. hasError keeps the difference between no error and an empty one.
    const Error error = _error != nullptr ? *_error : Error{};
    const bool hasError = _error != nullptr;
    RunLoop::Main().Post([alive = std::weak_ptr<bool>(m_alive), this, _reason, error, hasError] {
        if (!alive.expired() && m_delegate != nullptr)
            m_delegate->PlaybackDidFinish(*this, _reason, hasError ? &error : nullptr);
    });
}

void MoviePlayer::Update()
{
    if (m_decoder == nullptr || m_finished || m_playbackState != kPlaybackPlaying)
        return;
    const double now = GetCurrentPlaybackTime();
    // The source can be done while its last picture or sound is still due, so the clock must reach
    // the duration too. An unknown duration is 0 and leaves the decision to the source.
    if (m_decoder->Update(now, m_sound.get(), m_picture) && now >= m_duration)
        Finish(kFinishPlaybackEnded, nullptr);
}

} // namespace Kelvane::Platform
