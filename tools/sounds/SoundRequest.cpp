/*
 * Turns the words of one request into a checked SoundRequest, and a SoundRequest into a file on
 * disk. ParseSoundRequest checks the path, finds the kind in kKinds and hands each further word to
 * ParseSetting, which writes straight into the request. After a failure the request may therefore
 * be half filled. MakeSound repeats none of these checks, so it should be given a request that
 * parsed.
 */
#include "tools/sounds/SoundRequest.h"

#include "tools/sounds/OggWriter.h"
#include "tools/sounds/Recipes.h"
#include "tools/sounds/WavWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

namespace Kelvane::Tools {

namespace {

namespace fs = std::filesystem;

// The text has to be used up entirely, so "60ms" is refused for a number, and _value keeps its old
// content on failure.
template <typename T>
bool ParseValue(const std::string& _text, T _min, T _max, T& _value)
{
    T parsed{};
    const char* end = _text.data() + _text.size();
    const auto result = std::from_chars(_text.data(), end, parsed);
    // Besides text that is no number, the error code covers values too big for T: 4294967296 for a
    // 32-bit setting fails here, before the range is compared.
    if (result.ec != std::errc() || result.ptr != end || parsed < _min || parsed > _max)
        return false;
    _value = parsed;
    return true;
}

constexpr std::pair<const char*, SoundRequest::Kind> kKinds[] = {
    {"tone", SoundRequest::Kind::Tone},     {"noise", SoundRequest::Kind::Noise},   {"pop", SoundRequest::Kind::Pop},
    {"bounce", SoundRequest::Kind::Bounce}, {"land", SoundRequest::Kind::Land},     {"fall", SoundRequest::Kind::Fall},
    {"click", SoundRequest::Kind::Click},   {"chime", SoundRequest::Kind::Chime},   {"jingle", SoundRequest::Kind::Jingle},
    {"blast", SoundRequest::Kind::Blast},   {"whoosh", SoundRequest::Kind::Whoosh}, {"chirp", SoundRequest::Kind::Chirp},
    {"grunt", SoundRequest::Kind::Grunt},   {"ambience", SoundRequest::Kind::Ambience}, {"music", SoundRequest::Kind::Music},
};

// A comma-separated list of MIDI note numbers.
bool ParseNotes(const std::string& _text, std::vector<double>& _notes)
{
    // Clearing first makes a repeated notes= replace the earlier list instead of adding to it.
    _notes.clear();
    std::istringstream items(_text);
    // Two commas in a row give an empty item, which ParseValue refuses, so "60,,64" fails rather
    // than losing a note.
    for (std::string item; std::getline(items, item, ',');) {
        double note = 0.0;
        if (!ParseValue(item, 0.0, 127.0, note))
            return false;
        _notes.push_back(note);
    }
    return !_notes.empty();
}

bool ParseSetting(const std::string& _word, SoundRequest& _request)
{
    const size_t equals = _word.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string key = _word.substr(0, equals);
    const std::string value = _word.substr(equals + 1);
    if (key == "freq")
        return ParseValue(value, 1.0, 20000.0, _request.frequency);
    if (key == "to")
        return ParseValue(value, 1.0, 20000.0, _request.to);
    if (key == "notes")
        return ParseNotes(value, _request.notes);
    // The flag is set either way, so a later mode=major undoes an earlier mode=minor.
    if (key == "mode") {
        _request.minor = value == "minor";
        return value == "major" || value == "minor";
    }
    if (key == "ms")
        return ParseValue(value, 1u, 600000u, _request.milliseconds);
    if (key == "rate")
        return ParseValue(value, 8000u, 192000u, _request.rate);
    if (key == "channels")
        return ParseValue(value, 1u, 2u, _request.channels);
    // The range alone would let 9 to 15 through, hence the comparison of the text first.
    if (key == "bits")
        return (value == "8" || value == "16") && ParseValue(value, 8u, 16u, _request.bits);
    if (key == "amp")
        return ParseValue(value, 0.0f, 1.0f, _request.amplitude);
    if (key == "quality")
        return ParseValue(value, -0.1f, 1.0f, _request.quality);
    if (key == "seed")
        return ParseValue(value, 0u, 0xFFFFFFFFu, _request.seed);
    return false;
}

// Output paths stay inside the output folder.
bool IsSafeRelativePath(const fs::path& _path)
{
    if (_path.empty() || _path.is_absolute() || _path.has_root_name())
        return false;
    // Comparing whole components lets a name like "a..b.wav" pass, while "audio/../a.wav" is
    // refused even though it would stay inside the folder.
    for (const fs::path& part : _path)
        if (part == "..")
            return false;
    return true;
}

} // namespace

bool ParseSoundRequest(const std::vector<std::string>& _words, SoundRequest& _request, std::string& _error)
{
    // Starting from defaults keeps the settings of an earlier request out when the caller reuses
    // the object.
    _request = SoundRequest();
    if (_words.size() < 2) {
        _error = "expected \"<path> tone|noise [key=value ...]\"";
        return false;
    }
    _request.path = _words[0];
    const fs::path path(_request.path);
    // The extension is compared by case, so "a.WAV" is refused; MakeSound relies on there being
    // just these two.
    if (!IsSafeRelativePath(path) || (path.extension() != ".wav" && path.extension() != ".ogg")) {
        _error = "\"" + _request.path + "\" must be a relative .wav or .ogg path without \"..\"";
        return false;
    }
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& _kind) { return _words[1] == _kind.first; });
    if (kind == std::end(kKinds)) {
        _error = "unknown sound kind \"" + _words[1] + "\"";
        return false;
    }
    _request.kind = kind->second;
    for (size_t i = 2; i < _words.size(); ++i) {
        if (!ParseSetting(_words[i], _request)) {
            _error = "bad setting \"" + _words[i] + "\"";
            return false;
        }
    }
    // Fails when exactly one of the two holds: a jingle without notes, or notes with another kind.
    // It waits until all words are read, since only then is it known that notes are absent.
    if ((_request.kind == SoundRequest::Kind::Jingle) != !_request.notes.empty()) {
        _error = "notes= is for a jingle, and a jingle needs it";
        return false;
    }
    return true;
}

bool MakeSound(const SoundRequest& _request, const std::string& _folder)
{
    const fs::path target = fs::path(_folder) / _request.path;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    // The error code is tested rather than the return value, because create_directories also
    // returns false when the folder already exists.
    if (error) {
        std::fprintf(stderr, "%s: cannot create the folder: %s\n", target.c_str(), error.message().c_str());
        return false;
    }
    const Pcm pcm = MakeRecipe(_request);
    // Only one of quality and bits is used; the other is ignored without a message.
    if (target.extension() == ".ogg")
        return WriteOgg(target.string(), pcm, _request.quality);
    return WriteWav(target.string(), pcm, _request.bits);
}

} // namespace Kelvane::Tools
