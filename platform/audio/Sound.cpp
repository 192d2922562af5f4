/*
 * Plays a stream through one OpenAL source by cycling four buffers through its queue. Play rewinds
 * and makes the first Service pass; later passes take back the buffers that were heard, and Fill
 * packs them with frames from the decoder or from the kept copy, running on into the next loop
 * when a pass ends. Public calls take the kit's lock, while the helpers and the kit's own entry
 * points expect it to be held, so a helper that called a public method would deadlock.
 */
#include "platform/audio/Sound.h"

#include "platform/audio/Kit.h"
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>

namespace Kelvane::AudioKit {

namespace {

// About 190 ms each at 44.1 kHz: four of them ride out a late refill, and the kit's thread
// need wake only a few times a second to keep them full.
constexpr long kBufferFrames = 8192;
// A track that loops is kept whole when its sound takes at most this much (about 12 s of
// 44.1 kHz mono).
constexpr int64_t kCopyBytes = 1 << 20;

long CopyFramesFor(const OggStream& _stream)
{
    // The size is counted in bytes of 16-bit samples: 500,000 mono frames take 1,000,000 bytes and
    // fit under 1,048,576, while the same length in stereo takes twice that and gives 0. An
    // unknown, negative length gives 0 too.
    const int64_t frames = _stream.GetFrames();
    return frames > 0 && frames * _stream.GetChannels() * 2 <= kCopyBytes ? long(frames) : 0;
}

bool IsOgg(const char* _path, const char* _extension)
{
    std::string extension;
    if (_extension != nullptr)
        extension = _extension;
    else {
        const char* dot = std::strrchr(_path, '.');
        // A dot followed by a slash belongs to a folder: "music.d/theme" has no extension and is
        // refused unless _extension names one.
        if (dot != nullptr && std::strchr(dot, '/') == nullptr)
            extension = dot + 1;
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char _c) { return char(std::tolower(_c)); });
    return extension == "ogg";
}

} // namespace

Sound* Sound::NewStreamSound(const char* _path, PathType _type, int64_t _offset, int64_t _length, const char* _extension)
{
    Kit* kit = GetKit();
    if (_path == nullptr)
        _path = "";
    if (kit == nullptr) {
        LogStreamError(_path, "sound is off");
        return nullptr;
    }
    // Started without an output: Init said so once; every sound would only repeat it.
    if (kit->context == nullptr)
        return nullptr;
    if (!IsOgg(_path, _extension)) {
        LogStreamError(_path, "only Ogg Vorbis streams play");
        return nullptr;
    }
    const std::string path = _type == PathType::Resource ? kit->resourceRoot + "/" + _path : std::string(_path);
    // Opening the file and reading its headers comes before the lock, so a slow disk does not hold
    // up the streaming of other sounds.
    auto stream = std::make_unique<OggStream>();
    if (!stream->Open(path, _offset, _length))
        return nullptr;

    KitAccess access(*kit);
    // Clears an error left by an earlier call, which the check below would otherwise take for its
    // own.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        LogStreamError(_path, "no OpenAL source is free");
        return nullptr;
    }
    std::array<ALuint, 4> buffers{};
    alGenBuffers(ALsizei(buffers.size()), buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        LogStreamError(_path, "no OpenAL buffers are left");
        return nullptr;
    }
    // Music plays as it is, not placed in the listener's space.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    auto sound = std::make_unique<Sound>(std::move(stream), source, buffers);
    // ApplyGain uses m_mixer without a null check, so the sound gets one before it joins the list.
    sound->m_mixer = kit->mixers.front().get();
    kit->sounds.push_back(std::move(sound));
    return kit->sounds.back().get();
}

// The initialisers after the first read m_stream, since the parameter has been moved from by then.
// That works because m_stream is declared first in the class.
Sound::Sound(std::unique_ptr<OggStream> _stream, ALuint _source, const std::array<ALuint, 4>& _buffers)
    : m_stream(std::move(_stream)),
      m_source(_source),
      m_buffers(_buffers),
      m_freeBuffers(_buffers.begin(), _buffers.end()),
      m_samples(size_t(kBufferFrames) * size_t(m_stream->GetChannels())),
      m_format(m_stream->GetChannels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16),
      m_copyFrames(CopyFramesFor(*m_stream))
{
}

Sound::~Sound()
{
    // OpenAL refuses to delete a buffer that is still attached to a source, so the source is
    // stopped, emptied and deleted first.
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(ALsizei(m_buffers.size()), m_buffers.data());
}

void Sound::Destroy()
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return;
    KitAccess access(*kit);
    // The destructor runs inside this call, with the lock and the context still held; no member
    // may be used afterwards.
    std::erase_if(kit->sounds, [this](const std::unique_ptr<Sound>& _sound) { return _sound.get() == this; });
}

void Sound::SetMixer(Mixer* _mixer)
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return;
    KitAccess access(*kit);
    m_mixer = _mixer != nullptr ? _mixer : kit->mixers.front().get();
    ApplyGain();
}

Mixer* Sound::GetMixer() const
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return nullptr;
    std::lock_guard guard(kit->lock);
    return m_mixer;
}

void Sound::SetLoopCount(int _count)
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return;
    std::lock_guard guard(kit->lock);
    m_loopCount = _count;
}

int Sound::GetLoopCount() const
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return 0;
    std::lock_guard guard(kit->lock);
    return m_loopCount;
}

void Sound::Play()
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return;
    KitAccess access(*kit);
    // A paused sound still counts as playing, so Play does not restart it. A pause set before Play
    // also stays: the buffers fill, and the sound starts at SetPaused(false).
    if (!m_playing)
        Restart(kit->suspended);
}

void Sound::Stop()
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return;
    KitAccess access(*kit);
    Halt();
}

bool Sound::IsPlaying() const
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return false;
    std::lock_guard guard(kit->lock);
    return m_playing;
}

void Sound::SetPaused(bool _paused)
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return;
    KitAccess access(*kit);
    m_paused = _paused;
    if (_paused)
        Hold();
    else
        Service(kit->suspended); // plays on from where it paused
}

bool Sound::IsPaused() const
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return false;
    std::lock_guard guard(kit->lock);
    return m_paused;
}

void Sound::MoveOffMixer(const Mixer* _mixer, Mixer* _replacement)
{
    if (m_mixer == _mixer)
        m_mixer = _replacement;
}

void Sound::Halt()
{
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0); // unqueues every buffer
    m_freeBuffers.assign(m_buffers.begin(), m_buffers.end());
    m_playing = false;
}

void Sound::ApplyGain()
{
    // A sound that is not playing can be skipped, because Service applies the gain before it
    // starts the source.
    if (m_playing)
        alSourcef(m_source, AL_GAIN, m_mixer->GetMixedVolume());
}

void Sound::Hold()
{
    if (m_playing)
        alSourcePause(m_source);
}

// The order matters. Halt frees the buffers; Rewind settles whether the last pass left a whole
// copy, which StartCopying then tests; and m_playing must be set before Service, which otherwise
// returns at once. When Rewind fails, nothing gets queued and Service clears m_playing again.
void Sound::Restart(bool _suspended)
{
    Halt();
    m_loopsDone = 0;
    m_passHadData = false;
    m_endOfData = !Rewind();
    m_playing = true;
    StartCopying();
    Service(_suspended);
}

void Sound::StartCopying()
{
    // A sound that plays once has no use for a copy. The loop count is looked at here, when a play
    // starts, so raising it midway does not start a copy during that play.
    if (m_fromCopy || m_copyFrames == 0 || m_loopCount == 0)
        return;
    m_copy.reserve(size_t(m_copyFrames) * size_t(m_stream->GetChannels()));
    m_copying = true;
}

long Sound::Read(int16_t* _out, long _frames)
{
    const int channels = m_stream->GetChannels();
    if (m_fromCopy) {
        // At the end of the copy this gives 0, just as the decoder does at its end, so Fill
        // handles both sources alike.
        const long got = std::min(_frames, m_copyFrames - m_copyAt);
        std::copy_n(m_copy.data() + m_copyAt * channels, got * channels, _out);
        m_copyAt += got;
        return got;
    }
    const long got = m_stream->Read(_out, _frames);
    if (got > 0 && m_copying) {
        // A stream longer than its headers say is not kept.
        if (long(m_copy.size()) / channels + got > m_copyFrames)
            DropCopy();
        else
            m_copy.insert(m_copy.end(), _out, _out + got * channels);
    }
    return got;
}

bool Sound::Rewind()
{
    // This also ends the copying of the pass just finished, so the first loop already reads from
    // memory. A later Play finds the whole copy and skips the decoder too.
    if (IsCopyWhole()) {
        m_fromCopy = true;
        m_copyAt = 0;
        return true;
    }
    m_fromCopy = false;
    return m_stream->Rewind();
}

bool Sound::IsCopyWhole()
{
    if (m_copying) {
        m_copying = false;
        // Just an exact match counts: a stereo track of 1000 frames needs 2000 samples, and a pass
        // stopped after 600 frames has 1200 and is dropped.
        m_copyWhole = long(m_copy.size()) == m_copyFrames * m_stream->GetChannels();
        // A pass cut short (a stop, damaged data, a gap in it) is not the track.
        if (!m_copyWhole)
            DropCopy();
    }
    return m_copyWhole;
}

void Sound::DropCopy()
{
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<int16_t>().swap(m_copy);
    m_copying = false;
    m_copyWhole = false;
}

bool Sound::Fill(ALuint _buffer)
{
    const int channels = m_stream->GetChannels();
    long frames = 0;
    // A buffer may span a loop point, so loops join without a gap: if the track ends after 3000
    // frames, the other 5192 come from the start of the next pass.
    while (frames < kBufferFrames && !m_endOfData) {
        const long got = Read(m_samples.data() + frames * channels, kBufferFrames - frames);
        if (got > 0) {
            frames += got;
            m_passHadData = true;
            continue;
        }
        // With a loop count of 2, m_loopsDone goes from 0 to 2 and the track is heard three times.
        // Damaged data (-1) ends the sound instead of looping, and a pass that gave no frames does
        // as well, or this loop would spin with the lock held.
        const bool loopsAgain = got == 0 && m_passHadData && (m_loopCount < 0 || m_loopsDone < m_loopCount);
        if (loopsAgain && Rewind()) {
            if (m_loopCount >= 0)
                ++m_loopsDone;
            m_passHadData = false;
            continue;
        }
        m_endOfData = true;
    }
    // A short last buffer is still queued; false means there was nothing left to put in it.
    if (frames == 0)
        return false;
    alBufferData(_buffer, m_format, m_samples.data(), ALsizei(frames * channels * 2), ALsizei(m_stream->GetRate()));
    return true;
}

double Sound::SecondsUntilRefill() const
{
    if (!m_playing || m_paused)
        return std::numeric_limits<double>::infinity();
    const long frameBytes = 2L * m_stream->GetChannels();
    long queued = 0;
    for (const ALuint buffer : m_buffers) {
        // A free buffer keeps the size of its last filling, so it must not be counted as queued.
        if (std::find(m_freeBuffers.begin(), m_freeBuffers.end(), buffer) != m_freeBuffers.end())
            continue;
        ALint bytes = 0;
        alGetBufferi(buffer, AL_SIZE, &bytes);
        queued += bytes / frameBytes;
    }
    ALint played = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &played);
    // Every buffer queued but the first is full while the stream has more.
    const long afterFirst = m_endOfData ? 0 : long(m_buffers.size() - 1) * kBufferFrames;
    // With four full buffers, 32768 frames are queued; once 2000 have played, 32768 - 2000 - 24576
    // leaves 6192 frames of the first, about 0.14 s at 44.1 kHz. After the end of the data nothing
    // is subtracted for the later buffers, and the result is the time until silence.
    return double(std::max(0L, queued - played - afterFirst)) / double(m_stream->GetRate());
}

void Sound::Service(bool _suspended)
{
    if (!m_playing)
        return;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_freeBuffers.push_back(buffer);
    }
    ALint queuedNow = 0;
    // A buffer leaves the free list after it is queued, so one that Fill could not use stays
    // there.
    while (!m_freeBuffers.empty() && Fill(m_freeBuffers.back())) {
        alSourceQueueBuffers(m_source, 1, &m_freeBuffers.back());
        m_freeBuffers.pop_back();
        ++queuedNow;
    }
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    // This is tested after the refill, so an empty queue means that all was heard and the stream
    // has no more, not that the feed was late.
    if (queued == 0) {
        m_playing = false; // the last loop has played out
        return;
    }
    ApplyGain();
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (m_paused || _suspended || state == AL_PLAYING)
        return;
    // A source that ran dry stopped, and playing it again starts from the head of its
    // queue: buffers queued before this pass were heard (some may have ended after the
    // count above), so they leave the queue first instead of sounding twice.
    if (state == AL_STOPPED) {
        // Say three buffers were taken back and refilled while the fourth still played, and it
        // ended before the state was read: four are queued, three of them new, so one is removed.
        // On a fresh start all queued buffers are new and none is.
        for (ALint heard = queued - queuedNow; heard > 0; --heard) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(m_source, 1, &buffer);
            m_freeBuffers.push_back(buffer);
        }
    }
    alSourcePlay(m_source); // first start, or the feed ran dry for a moment
}

} // namespace Kelvane::AudioKit
