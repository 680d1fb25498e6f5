#include "sound/library.h"

#include <algorithm>

#include "core/device.h"

namespace gyrola::device::sound {

namespace {

// The ready buffer's size: an output may pull more at once than the library asked for.
constexpr int kMinRingFrames = 65536;
// The most frames mixed ahead for a clock-driven output in one go.
constexpr std::int64_t kMaxAheadFrames = 65536;

FSOUND_STREAM* ToHandle(std::uint64_t id) {
    return reinterpret_cast<FSOUND_STREAM*>(static_cast<std::uintptr_t>(id));
}

std::uint64_t ToId(FSOUND_STREAM* handle) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// Frames of output that the clock counts by device time `ms`, as a clock-driven output does.
std::uint64_t FramesAt(std::uint64_t ms, int rate) {
    return ms * static_cast<std::uint64_t>(rate) / 1000;
}

}  // namespace

Library::Library(Device& device, int mixRate, int channels, int bufferMs)
    : device_(device),
      mixRate_(mixRate),
      bufferFrames_(std::max(256, mixRate * bufferMs / 1000)),
      audio_(device.host->Audio()),
      onDemand_(audio_ && audio_->pullModel() == AudioOutput::PullModel::Clock),
      channels_(static_cast<std::size_t>(channels)),
      output_(std::max(4 * bufferFrames_, kMinRingFrames)) {
    if (!audio_) return;
    if (onDemand_) {
        pull_ = [this](std::int16_t* out, int frames) { PullOnDemand(out, frames); };
    } else {
        pull_ = [this](std::int16_t* out, int frames) { output_.Pull(out, frames); };
    }
    baseFrames_ = FramesAt(device_.clock.Now(), mixRate_);
    // Opened here to tell at once whether there is sound; an output on its own thread closes
    // again if nothing plays.
    if (!audio_->Open(AudioSpec{mixRate_, 2, bufferFrames_}, pull_)) return;
    started_ = true;
    outputOpen_ = true;
    if (onDemand_) deadlineSource_ = device_.clock.AddDeadlineSource([this] { return NextEnd(); });
    thread_ = std::thread([this] { Run(); });
}

void Library::Stop() {
    if (!started_) return;
    started_ = false;
    if (deadlineSource_) device_.clock.RemoveDeadlineSource(deadlineSource_);
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // The thread opens and closes an output that pulls on its own: it is closed for good
    // once the thread is over.
    thread_.join();
    audio_->Close();
}

Stream* Library::Find(FSOUND_STREAM* handle) {
    const auto it = streams_.find(ToId(handle));
    return it == streams_.end() ? nullptr : it->second.get();
}

std::int64_t Library::Heard() const {
    return onDemand_ ? written_ : output_.heard();
}

FSOUND_STREAM* Library::Add(std::unique_ptr<Stream> stream) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextId_++;
    stream->id = id;
    streams_.emplace(id, std::move(stream));
    return ToHandle(id);
}

FMOD_ERRORS Library::SetEndCallback(FSOUND_STREAM* handle, FSOUND_STREAMCALLBACK callback,
                                    void* userData) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return FMOD_ERR_INVALID_PARAM;
    stream->endCallback = callback;
    stream->endUserData = userData;
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::GetLengthMs(FSOUND_STREAM* handle, int& ms) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return FMOD_ERR_INVALID_PARAM;
    ms = stream->lengthMs();
    return FMOD_ERR_NONE;
}

void Library::Detach(Stream& stream, std::int64_t heard) {
    stream.stoppedAt = stream.PositionAt(heard);
    channels_[static_cast<std::size_t>(stream.channel)].stream = 0;
    stream.channel = -1;
    stream.ending = false;
    std::erase_if(ends_, [&](const EndDue& end) { return end.stream == stream.id; });
}

void Library::Rewind() {
    // A change is heard at once: the buffered sound is dropped and mixed again from the frame
    // being heard, each stream going back to where it was heard.
    if (onDemand_) return;
    const std::int64_t heard = output_.Discard();
    if (heard == written_) return;
    for (const Channel& channel : channels_) {
        if (!channel.stream) continue;
        Stream& stream = *streams_.at(channel.stream);
        const bool endHeard = std::any_of(ends_.begin(), ends_.end(), [&](const EndDue& end) {
            return end.stream == stream.id && end.frame <= heard;
        });
        if (endHeard) continue;
        stream.StartAt(stream.PositionAt(heard), heard);
        stream.ending = false;
    }
    std::erase_if(ends_, [&](const EndDue& end) { return end.frame > heard; });
    written_ = heard;
    wake_.notify_all();
}

FMOD_ERRORS Library::Play(int channel, FSOUND_STREAM* handle, int& playing) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream || channel < FSOUND_FREE || channel >= static_cast<int>(channels_.size())) {
        return FMOD_ERR_INVALID_PARAM;
    }
    Rewind();
    const std::int64_t heard = Heard();
    // Playing a stream that plays already continues it from where it is heard.
    if (stream->channel >= 0) Detach(*stream, heard);
    if (channel == FSOUND_FREE) {
        const auto free = std::find_if(channels_.begin(), channels_.end(),
                                       [](const Channel& c) { return c.stream == 0; });
        if (free == channels_.end()) return FMOD_ERR_CHANNEL_ALLOC;
        channel = static_cast<int>(free - channels_.begin());
    } else if (const std::uint64_t other = channels_[static_cast<std::size_t>(channel)].stream) {
        Detach(*streams_.at(other), heard);
    }
    // A stream that played to its end starts again from the beginning.
    const std::int64_t from = stream->stoppedAt >= stream->limit() ? 0 : stream->stoppedAt;
    channels_[static_cast<std::size_t>(channel)].stream = stream->id;
    stream->channel = channel;
    stream->StartAt(from, written_);
    wake_.notify_all();
    playing = channel;
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::SetVolume(int channel, int volume) {
    std::lock_guard lock(mutex_);
    if (channel < 0 || channel >= static_cast<int>(channels_.size()) || volume < 0 ||
        volume > 255) {
        return FMOD_ERR_INVALID_PARAM;
    }
    Channel& target = channels_[static_cast<std::size_t>(channel)];
    if (target.volume == volume) return FMOD_ERR_NONE;
    if (target.stream) Rewind();
    target.volume = volume;
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::GetTime(FSOUND_STREAM* handle, int& ms) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return FMOD_ERR_INVALID_PARAM;
    ms = stream->FrameToMs(stream->PositionAt(Heard()));
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::SetTime(FSOUND_STREAM* handle, int ms) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream || ms < 0) return FMOD_ERR_INVALID_PARAM;
    const std::int64_t frame = stream->MsToFrame(ms);
    if (stream->channel < 0) {
        stream->stoppedAt = frame;
        return FMOD_ERR_NONE;
    }
    Rewind();
    std::erase_if(ends_, [&](const EndDue& end) { return end.stream == stream->id; });
    stream->ending = false;
    stream->StartAt(frame, written_);
    wake_.notify_all();
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::Stop(FSOUND_STREAM* handle) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return FMOD_ERR_INVALID_PARAM;
    if (stream->channel >= 0) {
        Rewind();
        Detach(*stream, Heard());
    }
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::Close(FSOUND_STREAM* handle) {
    std::unique_ptr<Stream> closed;
    {
        std::lock_guard lock(mutex_);
        const auto it = streams_.find(ToId(handle));
        if (it == streams_.end()) return FMOD_ERR_INVALID_PARAM;
        if (it->second->channel >= 0) {
            Rewind();
            Detach(*it->second, Heard());
        }
        closed = std::move(it->second);
        streams_.erase(it);
    }
    // The decoder and its file are released outside the lock.
    return FMOD_ERR_NONE;
}

bool Library::TakeFileFailure() {
    std::lock_guard lock(mutex_);
    const std::int64_t heard = Heard();
    for (auto& [id, stream] : streams_) {
        stream->CheckFile(heard);
        if (stream->TakeFailure()) return true;
    }
    return false;
}

FMOD_ERRORS Library::FailFile(FSOUND_STREAM* handle) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return FMOD_ERR_INVALID_PARAM;
    stream->FailFile();
    return FMOD_ERR_NONE;
}

std::vector<Voice> Library::Voices() const {
    std::vector<Voice> voices;
    for (const Channel& channel : channels_) {
        if (!channel.stream) continue;
        Stream* stream = streams_.at(channel.stream).get();
        if (!stream->ending) voices.push_back({stream, static_cast<float>(channel.volume) / 255});
    }
    return voices;
}

std::size_t Library::MixBlock(std::span<std::int16_t> out) {
    const std::vector<Voice> voices = Voices();
    const std::size_t frames = mixer_.Mix(voices, out);
    written_ += static_cast<std::int64_t>(frames);
    for (const Voice& voice : voices) {
        if (!voice.stream->AtEnd()) continue;
        voice.stream->ending = true;
        ends_.push_back({voice.stream->id, voice.stream->EndFrame()});
    }
    return frames;
}

void Library::DeliverEnds(Lock& lock, std::int64_t upTo) {
    while (true) {
        const auto due =
            std::min_element(ends_.begin(), ends_.end(),
                             [](const EndDue& a, const EndDue& b) { return a.frame < b.frame; });
        if (due == ends_.end() || due->frame > upTo) return;
        const EndDue end = *due;
        ends_.erase(due);
        Stream* stream = streams_.count(end.stream) ? streams_.at(end.stream).get() : nullptr;
        if (!stream || !stream->ending) continue;
        Detach(*stream, end.frame);
        const FSOUND_STREAMCALLBACK callback = stream->endCallback;
        void* userData = stream->endUserData;
        if (!callback) continue;
        // Without the lock: the callback may stop, close, open or play streams.
        lock.unlock();
        callback(ToHandle(end.stream), nullptr, 0, userData);
        lock.lock();
    }
}

void Library::PullOnDemand(std::int16_t* out, int frames) {
    Lock lock(mutex_);
    for (int done = 0; done < frames;) {
        const int ready = static_cast<int>(ahead_.size() - aheadTaken_) / 2;
        if (ready == 0) {
            done += RenderAhead(lock, out + 2 * done, frames - done);
            continue;
        }
        const int n = std::min(ready, frames - done);
        std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(aheadTaken_), 2 * n,
                    out + 2 * done);
        aheadTaken_ += 2 * static_cast<std::size_t>(n);
        done += n;
    }
}

int Library::RenderAhead(Lock& lock, std::int16_t* out, int room) {
    // The clock stands at the end of the advance being pulled, and nothing else can run on
    // the device until that advance is over: everything it still owes is mixed in one go,
    // which spares the thread a hand-over for every piece the output pulls. When that fits in
    // what the output asked for, it goes straight there.
    const auto owed =
        static_cast<std::int64_t>(FramesAt(device_.clock.Now(), mixRate_) - baseFrames_) - written_;
    const int frames = static_cast<int>(std::clamp<std::int64_t>(owed, room, kMaxAheadFrames));
    const bool direct = frames == room;
    ahead_.resize(direct ? 0 : 2 * static_cast<std::size_t>(frames));
    aheadTaken_ = 0;
    std::int16_t* target = direct ? out : ahead_.data();
    if (Voices().empty()) {
        std::fill_n(target, 2 * frames, std::int16_t{0});
        written_ += frames;
    } else {
        pullOut_ = target;
        pullFrames_ = frames;
        wake_.notify_all();
        pulled_.wait(lock, [&] { return pullOut_ == nullptr || quit_; });
    }
    return direct ? frames : 0;
}

void Library::RunOnDemand(Lock& lock) {
    wake_.wait(lock, [&] { return quit_ || pullOut_ != nullptr; });
    if (quit_) return;
    for (int done = 0; done < pullFrames_;) {
        const int n = std::min(kBlockFrames, pullFrames_ - done);
        done += static_cast<int>(MixBlock(std::span(pullOut_ + 2 * done, 2 * n)));
        // Every end within the pulled sound is delivered before the pull returns.
        DeliverEnds(lock, written_);
    }
    pullOut_ = nullptr;
    pulled_.notify_all();
}

void Library::Run() {
    Lock lock(mutex_);
    while (!quit_) {
        if (onDemand_) {
            RunOnDemand(lock);
        } else {
            RunBuffered(lock);
        }
    }
}

std::optional<std::uint64_t> Library::NextEnd() {
    std::lock_guard lock(mutex_);
    std::optional<std::int64_t> end;
    for (const Voice& voice : Voices()) {
        if (voice.stream->fileFailed()) continue;
        const std::int64_t frame = voice.stream->ExpectedEndFrame();
        if (!end || frame < *end) end = frame;
    }
    if (!end) return std::nullopt;
    // The device time by which the clock has counted the stream's last frame.
    const std::uint64_t frames = baseFrames_ + static_cast<std::uint64_t>(*end);
    const std::uint64_t due = (frames * 1000 + static_cast<std::uint64_t>(mixRate_) - 1) /
                              static_cast<std::uint64_t>(mixRate_);
    return std::max(due, device_.clock.Now() + 1);
}

}  // namespace gyrola::device::sound
