#pragma once

#include "platform/host/TouchSlots.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane::Host {

// A touch script replays timed touches as if fingers made them. Its text has one touch a line:
//
//     <time> <phase> <finger> <x> <y>
//
//   time    when the touch happens: "<n>f" just before frame n runs (the first frame is 0),
//           or "<n>ms" at the first frame n milliseconds or more after the first frame (on the
//           display link's clock: offscreen exactly 1000/60 ms a frame)
//   phase   began, moved, ended or cancelled
//   finger  0 to 9: which finger (a finger's touches follow each other as a real one's would)
//   x y     the position in the view's pixels, origin at the top left (decimals allowed)
//
// A line "<time> back" presses the device's back key (Escape in a window) instead.
//
// Fields are separated by spaces or tabs. Blank lines and lines starting with '#' are ignored.
// Lines fire in file order: each waits for its time, so a line timed earlier than the one
// before it fires right after that one. A malformed line is reported with the file and line
// number and skipped; the rest of the script still plays.
//
// A line "wait <text>" holds the lines after it until the game logs a line that holds <text>
// (after the line before the wait fired), and their times then count from the frame that
// follows it: a touch meant for a screen that opens on a server's answer meets it however
// long the answer takes.
//
//     # drag from the centre to the right
//     10f began 0 240 400
//     20f moved 0 300 400
//     500ms ended 0 360 400
//     # then tap the map's first level once the map has opened
//     wait Screen: MapScreen
//     60f began 0 220 868
//     63f ended 0 220 868

struct TouchScriptEvent
{
    std::string waitFor;  // a wait line's text; empty for a touch
    bool back = false;    // the back key, not a touch
    bool inFrames = true; // at: a frame number, else milliseconds
    std::uint64_t at = 0;
    TouchPhase phase = TouchPhase::Began;
    int finger = 0;
    float x = 0.0f;
    float y = 0.0f;
    int line = 0;
};

class TouchScript
{
public:
    static constexpr int kFingerCount = 10;

    // Parses script text; _name (the file) prefixes each error: "<name>:<line>: <what>".
    static TouchScript Parse(std::string_view _text, const std::string& _name, std::vector<std::string>& _errors);
    // Reads and parses a file; an unreadable file is one error and an empty script.
    static TouchScript Load(const std::string& _path, std::vector<std::string>& _errors);

    const std::vector<TouchScriptEvent>& GetEvents() const { return m_events; }
    bool IsFinished() const { return m_next == m_events.size(); }

    // Hands every touch that is due before frame _frame, _elapsedMs after the first frame, to
    // _deliver in file order; each touch is delivered once. A wait line met by a logged line
    // since the last call counts the touches after it from _frame.
    void DeliverDue(std::uint64_t _frame, double _elapsedMs,
                    const std::function<void(const TouchScriptEvent&)>& _deliver);
    // A line the game logged, in the order logged, on the thread that delivers.
    void NoteLogLine(std::string_view _text);

    // The event as one script line, without the line break; the position keeps every digit a
    // float needs to read back the same.
    static std::string Format(const TouchScriptEvent& _event);

private:
    std::vector<TouchScriptEvent> m_events;
    std::size_t m_next = 0;
    bool m_waitMet = false; // the next event is a wait that a logged line met
    // Where the times of the touches after the last wait met count from.
    std::uint64_t m_baseFrame = 0;
    double m_baseMs = 0.0;
};

// Writes the touches of a run as a touch script while they are made, each line flushed as it is
// written so a run that stops early keeps the touches before it. Times are whole milliseconds
// after the first frame, rounded down: offscreen each lands on the frame it was made before.
class TouchScriptRecorder
{
public:
    TouchScriptRecorder() = default;
    TouchScriptRecorder(const TouchScriptRecorder&) = delete;
    TouchScriptRecorder& operator=(const TouchScriptRecorder&) = delete;
    ~TouchScriptRecorder();

    // Creates or empties the file and writes its heading; false with the reason in _error.
    bool Open(const std::string& _path, std::string& _error);
    bool IsOpen() const { return m_file != nullptr; }
    // One touch of _finger (0 to 9) _elapsedMs after the first frame; nothing once closed.
    void Record(double _elapsedMs, TouchPhase _phase, int _finger, float _x, float _y);
    // Closes the file; false when a line could not be written (the reason in _error).
    bool Close(std::string& _error);

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    bool m_failed = false;
};

} // namespace Kelvane::Host
