/*
 * Keeps the latest activity lines twice, in memory and in a ring of equal-sized slots on disk. Log
 * puts a line into its slot and then rewrites the header, whose flush sends both to the file.
 * ReadLines takes the header's slot number to put the lines of an earlier file back in order.
 * Without an open file the write methods return at once and the memory copy carries on.
 */
#include "source/state/PlayerActivityLog.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/IO/PlatformFile.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kHeaderTag = "CrashActivityLog 20x64 next ";

// The path in the file system of a path with a scheme.
std::string NativePath(const Engine::String& _path)
{
    namespace PF = Engine::Platform::File;
    return PF::ResolvePath(_path, PF::GetScheme(_path)).CStr();
}

// The text cut to _max bytes without splitting a UTF-8 character.
std::string CutAtCharacter(std::string _text, size_t _max)
{
    if (_text.size() <= _max)
        return _text;
    // _text[end] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut
    // would fall inside a character, so it moves back to that character's first byte. With _max 63
    // and a two-byte character at 62 and 63, the text ends at 62 and loses the character whole.
    size_t end = _max;
    while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xC0) == 0x80)
        --end;
    _text.resize(end);
    return _text;
}

// A line padded with blanks to fill its slot, ending in a newline.
std::string PadLine(const std::string& _line)
{
    // 63 bytes of text and blanks plus the newline make exactly 64, which the slot offsets rely
    // on.
    std::string padded = CutAtCharacter(_line, PlayerActivityLog::kLineBytes - 1);
    padded.resize(PlayerActivityLog::kLineBytes - 1, ' ');
    padded += '\n';
    return padded;
}

std::string TrimPadding(std::string _line)
{
    // Blanks at the end of the logged text itself go too, as they look the same as padding.
    while (!_line.empty() && (_line.back() == ' ' || _line.back() == '\n'))
        _line.pop_back();
    return _line;
}

} // namespace

PlayerActivityLog::PlayerActivityLog(const Engine::String& _path) : m_start(std::chrono::steady_clock::now())
{
    const std::string path = NativePath(_path);
    std::error_code error;
    // The old file must be moved before the open below, since "w+b" empties whatever is at the
    // path.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (std::filesystem::exists(path, error))
        std::filesystem::rename(path, path + ".last", error);
    if (error)
        Engine::LogError(("CrashActivityLog: cannot keep the previous log as " + path + ".last: " + error.message())
                             .c_str());
    m_file = std::fopen(path.c_str(), "w+b");
    if (m_file == nullptr) {
        Engine::LogError(("CrashActivityLog: cannot write " + path + "; lines stay in memory").c_str());
        return;
    }
    // Written at once, so a run that logs nothing still leaves a valid file, read back as zero
    // lines.
    WriteHeader();
}

PlayerActivityLog::~PlayerActivityLog()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void PlayerActivityLog::Log(const Engine::String& _text)
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start).count();
    // Padding and trimming again gives the memory copy the same cut text that ReadLines would
    // return from disk.
    const std::string line = TrimPadding(PadLine(std::to_string(seconds) + ": " + _text.CStr()));
    if (m_lines.size() == kLineCount)
        m_lines.erase(m_lines.begin());
    m_lines.push_back(line);
    // The line goes to the old slot, but m_next moves on before WriteHeader so that the header
    // names the following one. After slot 19 it wraps, and the header says 00.
    const uint32_t slot = m_next;
    m_next = (m_next + 1) % kLineCount;
    WriteSlot(slot, line);
    WriteHeader();
}

void PlayerActivityLog::WriteSlot(uint32_t _slot, const std::string& _line)
{
    if (m_file == nullptr)
        return;
    const std::string padded = PadLine(_line);
    // The header takes the first 64 bytes, so slot 0 starts at 64 and slot 19 at 1280.
    std::fseek(m_file, long(kLineBytes * (1 + _slot)), SEEK_SET);
    std::fwrite(padded.data(), 1, padded.size(), m_file);
}

void PlayerActivityLog::WriteHeader()
{
    if (m_file == nullptr)
        return;
    char next[8];
    std::snprintf(next, sizeof(next), "%02u", m_next);
    const std::string header = PadLine(std::string(kHeaderTag) + next);
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), m_file);
    // A crash right after this line still finds it on disk.
    std::fflush(m_file);
}

std::vector<std::string> PlayerActivityLog::ReadLines(const Engine::String& _path)
{
    std::vector<std::string> lines;
    std::FILE* file = std::fopen(NativePath(_path).c_str(), "rb");
    if (file == nullptr)
        return lines;
    std::vector<char> bytes(kLineBytes * (1 + kLineCount));
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const size_t tagLength = std::strlen(kHeaderTag);
    // The size test comes first so that the tag comparison stays within bytes really read.
    if (size < kLineBytes || std::memcmp(bytes.data(), kHeaderTag, tagLength) != 0)
        return lines;
    // atoi stops at the blank after the digits. A negative number becomes a huge unsigned one and
    // fails the range test below.
    const uint32_t next = uint32_t(std::atoi(bytes.data() + tagLength));
    if (next >= kLineCount)
        return lines;
    // A last slot that was only partly written is left out: 200 bytes hold three whole blocks, the
    // header and two lines.
    const uint32_t slots = uint32_t(size / kLineBytes) - 1;
    // Once the ring has gone round, the oldest line is the one the next would replace.
    const uint32_t first = slots == kLineCount ? next : 0;
    // With a full ring and next 5, the slots are read 5 to 19 and then 0 to 4. A shorter file is
    // read from slot 0.
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t slot = (first + i) % kLineCount;
        lines.push_back(TrimPadding(std::string(bytes.data() + kLineBytes * (1 + slot), kLineBytes)));
    }
    return lines;
}

void LogActivity(const Engine::String& _text)
{
    Engine::Application* application = Engine::Application::s_current;
    if (PlayerActivityLog* log = application != nullptr ? application->GetComponent<PlayerActivityLog>() : nullptr)
        log->Log(_text);
}

} // namespace Kelvane::Fizzgrove
