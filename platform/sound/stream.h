// An open stream: its decoder, its conversion to the mix rate, and where it stands. Output
// frames are counted on the library's one output timeline; a stream maps them to its own
// source frames through the point where it last started or moved, and makes the frames of
// the voice it plays as.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/decoder.h"
#include "sound/resampler.h"
#include "sound/voice.h"
#include "win/sound.h"

namespace gyrola::device::sound {

class Stream {
  public:
    Stream(std::unique_ptr<Decoder> decoder, int mixRate);

    int lengthMs() const;
    const std::vector<TagField>& tags() const { return decoder_->tags(); }
    /// True when its frames are heard at the mix rate as decoded.
    bool asDecoded() const { return resampler_.passes(); }

    /// Source frame heard at output frame `heard` while the stream plays.
    std::int64_t PositionAt(std::int64_t heard) const;
    /// Milliseconds of the source frame `frame`.
    int FrameToMs(std::int64_t frame) const;
    /// The source frame of `ms`, within the stream. The millisecond last reported (Report)
    /// gives back the exact frame it was taken from.
    std::int64_t MsToFrame(int ms) const;
    /// The milliseconds of source frame `frame`, remembered with the frame.
    int Report(std::int64_t frame);

    /// It stands at source frame `frame`, where its stop begins, while `heard` is heard. A
    /// position reported just before, when the change could not begin right there (what the
    /// output can no longer replace plays on), gives back `frame`: a resume from the position
    /// read at a pause repeats nothing.
    void StopAt(std::int64_t frame, std::int64_t heard);
    /// From output frame `out` on, the stream plays from source frame `frame`.
    void StartAt(std::int64_t frame, std::int64_t out);
    /// Makes the frames of `voice` up to output frame `upTo`, decoding as needed; fewer when
    /// it ends first (then the voice has its end) or its file fails (then it falls silent).
    void Make(Voice& voice, std::int64_t upTo);
    /// The output frame after its last one, from the length it reports.
    std::int64_t ExpectedEnd() const;

    /// True once its file failed while playing; reported once through TakeFailure().
    bool fileFailed() const { return fileFailed_; }
    bool TakeFailure();
    /// Checks the file without reading it (it may be paused); `heard` is the output frame
    /// being heard, where a playing stream stops moving if its file has gone. True when it
    /// failed just now.
    bool CheckFile(std::int64_t heard);
    /// Makes the file unreadable from now on, as if its storage had gone.
    void FailFile() { decoder_->FailFile(); }

    /// Source frame after the last one it can play.
    std::int64_t limit() const { return Limit(); }

    // The library's bookkeeping, guarded by its lock.
    std::uint64_t id = 0;        // the number behind its handle
    int channel = -1;            // channel playing it, -1 when stopped
    Voice* voice = nullptr;      // its sound while it plays
    std::int64_t stoppedAt = 0;  // source frame where a stopped stream stands
    FSOUND_STREAMCALLBACK endCallback = nullptr;
    void* endUserData = nullptr;

  private:
    void ApplySeek();
    void DrainInto(Voice& voice);
    void MarkFailed(std::int64_t at);
    std::int64_t Limit() const;

    std::unique_ptr<Decoder> decoder_;
    Resampler resampler_;
    int mixRate_;
    std::int64_t length_;           // source frames, as the header or the count said
    std::int64_t anchorFrame_ = 0;  // source frame heard at anchorOut_
    std::int64_t anchorOut_ = 0;
    std::int64_t decoded_ = 0;      // source frame after the last one decoded
    std::int64_t decodedEnd_ = -1;  // source frame where the data really ended, once known
    int reportedMs_ = -1;           // the last time reported, and the frame it gives back
    std::int64_t reportedFrame_ = 0;
    bool seekPending_ = true;
    bool fileFailed_ = false;
    bool failureReported_ = false;
    std::vector<float> scratch_;  // a decoded frame on its way to the resampler
};

}  // namespace gyrola::device::sound
