/*
 * Parses, replays and records timed touches as lines of text. Parsing turns a good line into an
 * event and a bad one into an error message, keeping file order. Replay walks the events with one
 * index that only moves forward: DeliverDue stops at the first event not yet due, or at a wait
 * that NoteLogLine has not marked as met, and a met wait moves the base that later times count
 * from. The recorder writes through the same Format function and phase table that match the
 * parser, so a recording can be replayed.
 */
#include "platform/host/TouchScript.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Kelvane::Host {

namespace {

constexpr std::size_t kQuotedLength = 60;

// The fields are views into _line, not copies; ParseLine relies on that to find where a wait's
// text begins.
std::vector<std::string_view> SplitFields(std::string_view _line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < _line.size())
    {
        at = _line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            break;
        // The last field may have no blank after it; min then turns npos into the line's end.
        const std::size_t end = std::min(_line.find_first_of(" \t", at), _line.size());
        fields.push_back(_line.substr(at, end - at));
        at = end;
    }
    return fields;
}

template <typename Number>
bool ParseWhole(std::string_view _text, Number& _value)
{
    const char* end = _text.data() + _text.size();
    const auto [stop, error] = std::from_chars(_text.data(), end, _value);
    // The number must use up the whole text: "12x" stops early and fails, as does a value too
    // large for the type.
    return error == std::errc() && stop == end;
}

bool ParseTime(std::string_view _text, TouchScriptEvent& _event)
{
    if (_text.ends_with("ms"))
    {
        _event.inFrames = false;
        _text.remove_suffix(2);
    }
    else if (_text.ends_with("f"))
    {
        _event.inFrames = true;
        _text.remove_suffix(1);
    }
    else
    {
        return false;
    }
    // What is left must be a whole count: "250ms" leaves 250, while "1.5ms" and a bare "f" fail.
    return !_text.empty() && ParseWhole(_text, _event.at);
}

// Read in both directions, so a phase name that Format writes is one the parser accepts.
constexpr std::pair<std::string_view, TouchPhase> kPhases[] = {
    {"began", TouchPhase::Began},
    {"moved", TouchPhase::Moved},
    {"ended", TouchPhase::Ended},
    {"cancelled", TouchPhase::Cancelled},
};

bool ParsePhase(std::string_view _text, TouchPhase& _phase)
{
    for (const auto& [name, phase] : kPhases)
        if (_text == name)
        {
            _phase = phase;
            return true;
        }
    return false;
}

bool ParseCoordinate(std::string_view _text, float& _value)
{
    // from_chars takes "inf" and "nan" as floats; the finite check turns them away.
    return ParseWhole(_text, _value) && std::isfinite(_value);
}

// What is wrong with the line, or empty when it parsed into _event.
std::string ParseLine(std::string_view _line, TouchScriptEvent& _event)
{
    const std::vector<std::string_view> fields = SplitFields(_line);
    // Tested before the field count, because a wait's text may itself bring the line to two or
    // five fields.
    if (!fields.empty() && fields[0] == "wait")
    {
        // The text runs from the field after "wait" to the line's end, inner spaces and all.
        if (fields.size() == 1)
            return "a wait needs the text of the logged line it waits for";
        const std::string_view text = _line.substr(static_cast<std::size_t>(fields[1].data() - _line.data()));
        // Only trailing blanks go. At least one field follows "wait", so the stored text is never
        // empty, which is how DeliverDue tells a wait from a touch.
        _event.waitFor = std::string(text.substr(0, text.find_last_not_of(" \t") + 1));
        return {};
    }
    const bool back = fields.size() == 2 && fields[1] == "back";
    if (fields.size() != 5 && !back)
        return "expected 5 fields (time phase finger x y) or 2 (time back), found " + std::to_string(fields.size());
    if (!ParseTime(fields[0], _event))
        return "time '" + std::string(fields[0]) + "' is not a frame (\"12f\") or milliseconds (\"250ms\")";
    _event.back = back;
    if (back)
        return {};
    if (!ParsePhase(fields[1], _event.phase))
        return "phase '" + std::string(fields[1]) + "' is not began, moved, ended or cancelled";
    if (!ParseWhole(fields[2], _event.finger) || _event.finger < 0 || _event.finger >= TouchScript::kFingerCount)
        return "finger '" + std::string(fields[2]) + "' is not 0 to 9";
    if (!ParseCoordinate(fields[3], _event.x) || !ParseCoordinate(fields[4], _event.y))
        return "position '" + std::string(fields[3]) + " " + std::string(fields[4]) + "' is not two numbers";
    return {};
}

std::string_view PhaseName(TouchPhase _phase)
{
    for (const auto& [name, phase] : kPhases)
        if (phase == _phase)
            return name;
    return "cancelled";
}

std::string FormatCoordinate(float _value)
{
    char text[32];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // float: 0.1f gives "0.1".
    const auto [end, error] = std::to_chars(text, text + sizeof(text), _value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string Quoted(std::string_view _line)
{
    if (_line.size() <= kQuotedLength)
        return "'" + std::string(_line) + "'";
    return "'" + std::string(_line.substr(0, kQuotedLength)) + "...'";
}

} // namespace

TouchScript TouchScript::Parse(std::string_view _text, const std::string& _name, std::vector<std::string>& _errors)
{
    TouchScript script;
    int lineNumber = 0;
    while (!_text.empty())
    {
        const std::size_t end = std::min(_text.find('\n'), _text.size());
        std::string_view line = _text.substr(0, end);
        // Drops the line and its break; the cap covers a last line that has no break.
        _text.remove_prefix(std::min(end + 1, _text.size()));
        // Blank and comment lines count too, so errors give the line's real place in the file.
        ++lineNumber;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;

        TouchScriptEvent event;
        event.line = lineNumber;
        if (const std::string problem = ParseLine(line, event); !problem.empty())
        {
            _errors.push_back(_name + ":" + std::to_string(lineNumber) + ": " + problem + " in " + Quoted(line)
                              + "; line skipped");
            continue;
        }
        script.m_events.push_back(event);
    }
    return script;
}

TouchScript TouchScript::Load(const std::string& _path, std::vector<std::string>& _errors)
{
    std::ifstream file(_path, std::ios::binary);
    if (!file)
    {
        _errors.push_back(_path + ": cannot open the touch script");
        return TouchScript();
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
    {
        _errors.push_back(_path + ": cannot read the touch script");
        return TouchScript();
    }
    return Parse(text.str(), _path, _errors);
}

void TouchScript::DeliverDue(std::uint64_t _frame, double _elapsedMs,
                             const std::function<void(const TouchScriptEvent&)>& _deliver)
{
    while (m_next < m_events.size())
    {
        const TouchScriptEvent& event = m_events[m_next];
        if (!event.waitFor.empty())
        {
            if (!m_waitMet)
                return;
            // Cleared so that a second wait right after this one needs a logged line of its own.
            m_waitMet = false;
            // When the wait is met in the call for frame 120, a following "60f" is due at frame
            // 180.
            m_baseFrame = _frame;
            m_baseMs = _elapsedMs;
            ++m_next;
            continue;
        }
        // The base is a frame already run, so the subtraction cannot wrap; a sum could.
        const bool due = event.inFrames ? event.at <= _frame - m_baseFrame
                                        : m_baseMs + static_cast<double>(event.at) <= _elapsedMs;
        if (!due)
            return;
        // Stepping on before the call matters when the touch itself makes the game log:
        // NoteLogLine then already sees a wait that follows, and the loop can pass it in this same
        // call.
        ++m_next;
        _deliver(event);
    }
}

void TouchScript::NoteLogLine(std::string_view _text)
{
    // Only the next event is looked at, so text logged while earlier touches are still pending
    // does not count.
    if (m_next < m_events.size() && !m_events[m_next].waitFor.empty()
        && _text.find(m_events[m_next].waitFor) != std::string_view::npos)
        m_waitMet = true;
}

std::string TouchScript::Format(const TouchScriptEvent& _event)
{
    if (!_event.waitFor.empty())
        return "wait " + _event.waitFor;
    if (_event.back)
        return std::to_string(_event.at) + (_event.inFrames ? "f back" : "ms back");
    return std::to_string(_event.at) + (_event.inFrames ? "f " : "ms ") + std::string(PhaseName(_event.phase)) + " "
           + std::to_string(_event.finger) + " " + FormatCoordinate(_event.x) + " " + FormatCoordinate(_event.y);
}

TouchScriptRecorder::~TouchScriptRecorder()
{
    std::string ignored;
    Close(ignored);
}

bool TouchScriptRecorder::Open(const std::string& _path, std::string& _error)
{
    std::string ignored;
    Close(ignored);
    m_file = std::fopen(_path.c_str(), "w");
    if (m_file == nullptr)
    {
        _error = _path + ": cannot write the touch script (" + std::strerror(errno) + ")";
        return false;
    }
    m_path = _path;
    // A heading that cannot be written does not fail Open; it is remembered and makes Close return
    // false.
    m_failed = std::fputs("# touches recorded by --record: <time> <phase> <finger> <x> <y>\n", m_file) < 0
               || std::fflush(m_file) != 0;
    return true;
}

void TouchScriptRecorder::Record(double _elapsedMs, TouchPhase _phase, int _finger, float _x, float _y)
{
    if (m_file == nullptr)
        return;
    TouchScriptEvent event;
    event.inFrames = false;
    // 33.9 is written as 33ms; zero, negative and NaN times become 0, which keeps them out of the
    // unsigned conversion.
    event.at = _elapsedMs > 0.0 ? static_cast<std::uint64_t>(std::floor(_elapsedMs)) : 0;
    event.phase = _phase;
    event.finger = _finger;
    event.x = _x;
    event.y = _y;
    const std::string line = TouchScript::Format(event) + "\n";
    if (std::fputs(line.c_str(), m_file) < 0 || std::fflush(m_file) != 0)
        m_failed = true;
}

bool TouchScriptRecorder::Close(std::string& _error)
{
    if (m_file == nullptr)
        return true;
    // fclose writes out what is still buffered, so it can fail too. The stream is gone either way,
    // so the pointer is cleared in both cases.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (closed && !m_failed)
        return true;
    _error = m_path + ": the touch script could not be written whole";
    m_failed = false;
    return false;
}

} // namespace Kelvane::Host
