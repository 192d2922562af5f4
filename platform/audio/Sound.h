#pragma once

#include "platform/audio/OggStream.h"

#include <AL/al.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::AudioKit {

class Mixer;

// Where a sound's path starts from.
enum class PathType {
    Resource = 0, // the kit's resource folder (Config::resourceRoot)
    FileSystem = 1, // used as given
};

// A sound streamed from an Ogg Vorbis file into a few OpenAL buffers that the kit
// refills as they play. A short track that loops is kept whole as its first pass decodes,
// and its loops are read from that copy: the decoder runs once a play, not once a loop.
class Sound {
public:
    // Null, with a logged reason, when sound is off or the file cannot be streamed.
    // _offset and _length pick a byte range of the file (length 0: to its end);
    // _extension names the format when the path's own extension does not ("ogg" only).
    static Sound* NewStreamSound(const char* _path, PathType _type = PathType::Resource, int64_t _offset = 0,
        int64_t _length = 0, const char* _extension = nullptr);

    void Destroy();

    // The master mixer when null.
    void SetMixer(Mixer* _mixer);
    Mixer* GetMixer() const;
    // How many times the sound repeats after its first play: 0 plays it once, -1 for ever.
    void SetLoopCount(int _count);
    int GetLoopCount() const;

    // Starts from the beginning unless the sound is already playing.
    void Play();
    void Stop();
    // True from Play until the last loop has played or Stop; pausing does not end it.
    bool IsPlaying() const;
    void SetPaused(bool _paused);
    bool IsPaused() const;

    // The rest is the kit's, called with its lock held and its context current.
    Sound(std::unique_ptr<OggStream> _stream, ALuint _source, const std::array<ALuint, 4>& _buffers);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    // Refills the buffers; plays unless paused or _suspended.
    void Service(bool _suspended);
    // After Service: seconds until a buffer has played out and can be refilled, or, once the
    // stream has no more to give, until the last has; infinity while nothing plays.
    double SecondsUntilRefill() const;
    // Its mixers' volumes take effect at once.
    void ApplyGain();
    // Holds the sound where it is while the kit is suspended.
    void Hold();
    void MoveOffMixer(const Mixer* _mixer, Mixer* _replacement);

private:
    bool Fill(ALuint _buffer);
    void Restart(bool _suspended);
    void Halt();
    // Up to _frames frames from the copy or the decoder, as Read gives them.
    long Read(int16_t* _out, long _frames);
    // Back to the first frame: from the copy once it is whole, else from the decoder.
    bool Rewind();
    void StartCopying();
    bool IsCopyWhole();
    void DropCopy();

    std::unique_ptr<OggStream> m_stream;
    ALuint m_source;
    std::array<ALuint, 4> m_buffers;
    std::vector<ALuint> m_freeBuffers;
    std::vector<int16_t> m_samples;
    ALenum m_format;
    Mixer* m_mixer = nullptr;
    int m_loopCount = 0;
    int m_loopsDone = 0;
    bool m_passHadData = false; // an empty stream must not loop for ever
    bool m_endOfData = false;
    bool m_playing = false;
    bool m_paused = false;
    // The track's decoded copy: how many frames a whole one holds (0: the track is not kept),
    // the samples so far, and where the pass reading it is.
    long m_copyFrames = 0;
    std::vector<int16_t> m_copy;
    long m_copyAt = 0;
    bool m_copying = false;
    bool m_copyWhole = false;
    bool m_fromCopy = false;
};

} // namespace Kelvane::AudioKit
