// An open stream: its decoder, its conversion to the mix rate, and where it stands. Output
// frames are counted on the library's one output timeline; a stream maps them to its own
// source frames through the point where it last started or moved.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/decoder.h"
#include "sound/resampler.h"
#include "win/sound.h"

namespace gyrola::device::sound {

class Stream {
  public:
    Stream(std::unique_ptr<Decoder> decoder, int mixRate);

    int lengthMs() const;

    /// Source frame heard at output frame `heard` while the stream plays.
    std::int64_t PositionAt(std::int64_t heard) const;
    /// Milliseconds of the source frame `frame`.
    int FrameToMs(std::int64_t frame) const;
    /// The source frame of `ms`, within the stream.
    std::int64_t MsToFrame(int ms) const;

    /// From output frame `out` on, the stream plays from source frame `frame`.
    void StartAt(std::int64_t frame, std::int64_t out);

    /// Output frames the stream can give from here, up to `frames`: fewer only when it ends
    /// sooner. Decodes ahead as needed. A stream whose file failed gives silence, without end.
    std::size_t Prepare(std::size_t frames);
    /// Adds `frames` output frames (at most what Prepare said) times `gain` into `mix`, or
    /// with `first` writes them there.
    void MixInto(float* mix, std::size_t frames, float gain, bool first);

    /// True once every output frame has been produced: the end is due.
    bool AtEnd() const { return !fileFailed_ && !seekPending_ && resampler_.Drained(); }
    /// The output frame one past the last of this stream's (the end, with an end due).
    std::int64_t EndFrame() const { return produced_; }
    /// Where its last sample will be heard, from the length it reports.
    std::int64_t ExpectedEndFrame() const;

    /// True once its file failed while playing; reported once through TakeFailure().
    bool fileFailed() const { return fileFailed_; }
    bool TakeFailure();
    /// Checks the file without reading it (it may be paused); `heard` is the output frame
    /// being heard, where a playing stream stops moving if its file has gone.
    void CheckFile(std::int64_t heard);
    /// Makes the file unreadable from now on, as if its storage had gone.
    void FailFile() { decoder_->FailFile(); }

    /// Source frame after the last one it can play.
    std::int64_t limit() const { return Limit(); }

    // The library's bookkeeping, guarded by its lock.
    std::uint64_t id = 0;        // the number behind its handle
    bool ending = false;         // its end is mixed, the end callback not yet run
    int channel = -1;            // channel playing it, -1 when stopped
    std::int64_t stoppedAt = 0;  // source frame where a stopped stream stands
    FSOUND_STREAMCALLBACK endCallback = nullptr;
    void* endUserData = nullptr;

  private:
    void ApplySeek();
    void Decode(std::size_t frames);
    void MarkFailed(std::int64_t at);
    std::int64_t Limit() const;

    std::unique_ptr<Decoder> decoder_;
    Resampler resampler_;
    int mixRate_;
    std::int64_t length_;           // source frames, as the header or the scan said
    std::int64_t anchorFrame_ = 0;  // source frame heard at anchorOut_
    std::int64_t anchorOut_ = 0;
    std::int64_t produced_ = 0;     // output frame after the last one produced
    std::int64_t decoded_ = 0;      // source frame after the last one decoded
    std::int64_t decodedEnd_ = -1;  // source frame where the data really ended, once known
    int sourceRate_;                // rate of the frames the resampler is fed
    bool seekPending_ = true;
    bool fileFailed_ = false;
    bool failureReported_ = false;
    std::vector<float> scratch_;
};

}  // namespace gyrola::device::sound
