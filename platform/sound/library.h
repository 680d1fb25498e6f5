// The running library: the open streams, the channels they play on, the output timeline and
// the library's own thread, which decodes, mixes and calls end callbacks.
//
// Every output frame has a number on one timeline. An output that pulls sound on its own
// real-time thread (the desktop's) takes frames from a ready buffer that the thread keeps
// filled; an output driven by the device clock (headless) asks for frames as the clock
// advances, and the thread mixes exactly those, with every change the player made up to that
// moment in effect. The output says which it is (AudioOutput::PullModel).
//
// An output on its own thread is open only while there is sound for it: the thread opens it
// when a stream starts and closes it once nothing has played for a while, so that an idle
// player wakes nothing. The timeline counts only frames the output took, so it stands still
// while the output is closed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/audio_output.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/stream.h"
#include "win/sound.h"

namespace gyrola::device {
class Device;
}

namespace gyrola::device::sound {

struct Channel {
    std::uint64_t stream = 0;  // the stream playing here, 0 when free
    int volume = 255;          // kept across plays; the player sets it after each start
};

class Library {
  public:
    /// Opens the host's audio output and starts the thread; check started() (false when the
    /// host has no output or it cannot be opened).
    Library(Device& device, int mixRate, int channels, int bufferMs);
    ~Library() { Stop(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    /// Closes the output and ends the thread (after an end callback in progress returns).
    void Stop();

    bool started() const { return started_; }
    int mixRate() const { return mixRate_; }

    FSOUND_STREAM* Add(std::unique_ptr<Stream> stream);
    FMOD_ERRORS SetEndCallback(FSOUND_STREAM* handle, FSOUND_STREAMCALLBACK callback,
                               void* userData);
    FMOD_ERRORS GetLengthMs(FSOUND_STREAM* handle, int& ms);
    FMOD_ERRORS Play(int channel, FSOUND_STREAM* handle, int& playing);
    FMOD_ERRORS SetVolume(int channel, int volume);
    FMOD_ERRORS GetTime(FSOUND_STREAM* handle, int& ms);
    FMOD_ERRORS SetTime(FSOUND_STREAM* handle, int ms);
    FMOD_ERRORS Stop(FSOUND_STREAM* handle);
    FMOD_ERRORS Close(FSOUND_STREAM* handle);
    /// True once for each stream whose file could no longer be read.
    bool TakeFileFailure();
    FMOD_ERRORS FailFile(FSOUND_STREAM* handle);

  private:
    struct EndDue {
        std::uint64_t stream;
        std::int64_t frame;  // output frame after the stream's last one
    };
    using Lock = std::unique_lock<std::mutex>;
    static constexpr int kBlockFrames = 1024;  // frames mixed at a time

    Stream* Find(FSOUND_STREAM* handle);
    std::int64_t Heard() const;
    void Detach(Stream& stream, std::int64_t heard);
    void Rewind();
    std::vector<Voice> Voices() const;
    std::size_t MixBlock(std::span<std::int16_t> out);
    void DeliverEnds(Lock& lock, std::int64_t upTo);
    void PullOnDemand(std::int16_t* out, int frames);
    /// Mixes what the clock owes, at least `room` frames; returns the frames put into `out`
    /// (all of them when they fit there, else none: they wait in ahead_).
    int RenderAhead(Lock& lock, std::int16_t* out, int room);
    void Run();
    void RunOnDemand(Lock& lock);
    void RunBuffered(Lock& lock);
    int FillTarget() const;
    void FillAhead();
    std::chrono::milliseconds UntilNeeded() const;
    void Linger(Lock& lock);
    bool OpenOutput(Lock& lock);
    void CloseOutput(Lock& lock);
    std::optional<std::uint64_t> NextEnd();

    Device& device_;
    int mixRate_;
    int bufferFrames_;
    AudioOutput* audio_;  // the host's output; null when it has none
    bool onDemand_;       // the output asks for each frame as the clock advances
    bool started_ = false;
    int deadlineSource_ = 0;
    std::uint64_t baseFrames_ = 0;  // frames the clock had counted when the output opened
    AudioPull pull_;                // what the output pulls from, kept for each reopening

    mutable std::mutex mutex_;
    std::condition_variable wake_;    // the thread waits here for work
    std::condition_variable pulled_;  // a clock-driven pull waits here for its frames
    bool quit_ = false;
    bool outputOpen_ = false;  // the output is pulling (always, for a clock-driven one)
    std::map<std::uint64_t, std::unique_ptr<Stream>> streams_;
    std::uint64_t nextId_ = 1;
    std::vector<Channel> channels_;
    Mixer mixer_;
    Output output_;
    std::int64_t written_ = 0;         // output frames mixed so far
    std::vector<EndDue> ends_;         // ends mixed but not yet heard
    std::int16_t* pullOut_ = nullptr;  // frames the thread is asked to mix for a clock pull
    int pullFrames_ = 0;
    std::vector<std::int16_t> ahead_;  // mixed for the advance being pulled
    std::size_t aheadTaken_ = 0;       // samples of it the output has taken
    std::thread thread_;
};

}  // namespace gyrola::device::sound
