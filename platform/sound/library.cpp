// The stream and channel calls: each resolves its handle, brings the timeline to what is heard
// now, makes its change there, and hands the rest to the library's thread.
#include "sound/library.h"

#include <algorithm>

#include "core/device.h"

namespace gyrola::device::sound {

namespace {

// The ready buffer between the library's thread and a sound card's: a second at the highest
// rate the library takes, and more than the card may ask for at once.
constexpr int kRingFrames = 262144;
// The device buffer: a change is heard within about this much of the call, plus what the
// sound system keeps.
constexpr int kDeviceBufferMs = 10;
// The rate the device buffer is counted at when the output has not said its own yet.
constexpr int kTypicalRate = 48000;
}  // namespace

FSOUND_STREAM* Library::ToHandle(std::uint64_t id) {
    return reinterpret_cast<FSOUND_STREAM*>(static_cast<std::uintptr_t>(id));
}

std::uint64_t Library::ToId(FSOUND_STREAM* handle) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

Library::Library(Device& device, int channels, int bufferMs)
    : device_(device),
      audio_(device.host->Audio()),
      onDemand_(audio_ && audio_->pullModel() == AudioOutput::PullModel::Clock),
      push_(audio_ && audio_->pullModel() == AudioOutput::PullModel::Push
                ? static_cast<PushOutput*>(audio_)
                : nullptr),
      channels_(static_cast<std::size_t>(channels)),
      output_(kRingFrames) {
    if (!audio_) return;
    if (onDemand_) {
        pull_ = [this](std::int16_t* out, int frames) { PullOnDemand(out, frames); };
    } else if (!push_) {
        pull_ = [this](std::int16_t* out, int frames) { output_.Pull(out, frames); };
    }
    // The device buffer is never longer than asked for, and short enough for prompt controls.
    const int wanted = device_.options.mixRate;
    const int bufferFrames =
        (wanted ? wanted : kTypicalRate) * std::min(bufferMs, kDeviceBufferMs) / 1000;
    // Opened here to tell at once whether there is sound, and at which rate; an output on its
    // own thread closes again if nothing plays.
    const std::optional<AudioSpec> spec = audio_->Open(AudioSpec{wanted, 2, bufferFrames}, pull_);
    if (!spec) return;
    mixRate_ = spec->rate;
    deviceFrames_ = spec->bufferFrames;
    baseFrames_ = FramesAt(device_.clock.Now(), mixRate_);
    started_ = true;
    outputOpen_ = true;
    if (onDemand_) {
        deadlineSource_ = device_.clock.AddDeadlineSource([this] { return NextDeadline(); });
    }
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

Stream* Library::Find(FSOUND_STREAM* handle) {
    const auto it = streams_.find(ToId(handle));
    return it == streams_.end() ? nullptr : it->second.get();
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

FMOD_ERRORS Library::GetTags(FSOUND_STREAM* handle, const std::vector<TagField>*& tags) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return FMOD_ERR_INVALID_PARAM;
    tags = &stream->tags();
    return FMOD_ERR_NONE;
}

void Library::StartVoice(Stream& stream, std::int64_t from, std::int64_t at, bool ramp) {
    const float gain = ChannelGain(stream.channel);
    auto voice = std::make_unique<Voice>(at, ramp ? 0.0f : gain, stream.asDecoded());
    if (ramp) voice->RampTo(at, gain, Frames(kRampMs));
    voice->stream = stream.id;
    stream.voice = voice.get();
    stream.StartAt(from, at);
    voices_.push_back(std::move(voice));
}

void Library::FadeOut(Stream& stream) {
    Voice* voice = stream.voice;
    stream.voice = nullptr;
    const std::int64_t heard = Rewind();
    if (voice->start() >= heard) {
        // Never heard: it goes without a sound.
        std::erase_if(voices_, [&](const auto& v) { return v.get() == voice; });
        return;
    }
    const std::int64_t ramp = Frames(kRampMs);
    stream.Make(*voice, heard + ramp);
    voice->RampTo(heard, 0.0f, ramp);
    voice->CutAt(heard + ramp);
    voice->stream = 0;
    voice->noticed = false;
}

void Library::Unplay(Stream& stream) {
    // It stops where the change begins, so that a resume from there repeats nothing.
    const std::int64_t heard = stream.PositionAt(Heard());
    stream.StopAt(stream.voice->noticed ? heard : stream.PositionAt(Rewind()), heard);
    channels_[static_cast<std::size_t>(stream.channel)].stream = 0;
    stream.channel = -1;
    if (stream.voice->noticed) {
        // Its end is near and was announced: what it still has plays out as mixed.
        stream.voice->stream = 0;
        stream.voice = nullptr;
    } else {
        FadeOut(stream);
    }
}

void Library::SetGain(Voice& voice, float gain) {
    // A voice not mixed yet takes the gain from its start; one heard moves to it from the frame
    // where the change begins.
    if (voice.start() < written_) {
        if (const std::int64_t from = Rewind(); voice.start() < from) {
            voice.RampTo(from, gain, Frames(kRampMs));
            return;
        }
    }
    voice.Retarget(gain);
}

FMOD_ERRORS Library::Play(int channel, FSOUND_STREAM* handle, int& playing) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream || channel < FSOUND_FREE || channel >= static_cast<int>(channels_.size())) {
        return FMOD_ERR_INVALID_PARAM;
    }
    const Change change(*this);
    const int was = stream->channel;
    // Playing a stream that plays already keeps it going where it is, on the channel asked.
    if (was >= 0) channels_[static_cast<std::size_t>(was)].stream = 0;
    if (channel == FSOUND_FREE) {
        const auto free = std::find_if(channels_.begin(), channels_.end(),
                                       [](const Channel& c) { return c.stream == 0; });
        if (free == channels_.end()) return FMOD_ERR_CHANNEL_ALLOC;
        channel = static_cast<int>(free - channels_.begin());
    } else if (const std::uint64_t other = channels_[static_cast<std::size_t>(channel)].stream) {
        Unplay(*streams_.at(other));
    }
    channels_[static_cast<std::size_t>(channel)].stream = stream->id;
    stream->channel = channel;
    if (was >= 0) {
        SetGain(*stream->voice, ChannelGain(channel));
    } else {
        // A stream that played to its end starts again from the beginning. Within the lead of
        // an announced end it follows that end without a gap. Else it starts where the change
        // begins; on a sound card a device buffer later, so that the calls that follow a start
        // (the volume, as a rule) are in effect from its first frame. A start in mid-stream
        // ramps up.
        const std::int64_t from = stream->stoppedAt >= stream->limit() ? 0 : stream->stoppedAt;
        const std::optional<std::int64_t> splice = SpliceFrame();
        std::int64_t at = splice.value_or(0);
        if (!splice || *splice < written_) {
            at = std::max(Rewind() + (onDemand_ || push_ ? 0 : deviceFrames_), at);
        }
        StartVoice(*stream, from, at, from > 0);
    }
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
    target.volume = volume;
    const Change change(*this);
    // Reaping may have ended the stream's play.
    if (target.stream) SetGain(*streams_.at(target.stream)->voice, ChannelGain(channel));
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::GetTime(FSOUND_STREAM* handle, int& ms) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return FMOD_ERR_INVALID_PARAM;
    Reap();
    ms = stream->Report(stream->PositionAt(Heard()));
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::SetTime(FSOUND_STREAM* handle, int ms) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream || ms < 0) return FMOD_ERR_INVALID_PARAM;
    const Change change(*this);
    const std::int64_t frame = stream->MsToFrame(ms);
    if (stream->channel < 0) {
        stream->stoppedAt = frame;
        return FMOD_ERR_NONE;
    }
    Voice* voice = stream->voice;
    if (voice->start() >= written_ || voice->start() >= Rewind()) {
        // Nothing of it heard yet: it simply starts elsewhere.
        voice->Restart(voice->start());
        voice->stream = stream->id;
        stream->StartAt(frame, voice->start());
        if (frame > 0) {
            voice->SetGain(0.0f);
            voice->RampTo(voice->start(), ChannelGain(stream->channel), Frames(kRampMs));
        }
    } else {
        // Down where it is, then up at the new place.
        FadeOut(*stream);
        StartVoice(*stream, frame, written_ + Frames(kRampMs), true);
    }
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::Stop(FSOUND_STREAM* handle) {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return FMOD_ERR_INVALID_PARAM;
    const Change change(*this);
    if (stream->channel >= 0) Unplay(*stream);
    return FMOD_ERR_NONE;
}

FMOD_ERRORS Library::Close(FSOUND_STREAM* handle) {
    std::unique_ptr<Stream> closed;
    {
        std::lock_guard lock(mutex_);
        const auto it = streams_.find(ToId(handle));
        if (it == streams_.end()) return FMOD_ERR_INVALID_PARAM;
        const Change change(*this);
        if (it->second->channel >= 0) Unplay(*it->second);
        closed = std::move(it->second);
        streams_.erase(it);
    }
    // The decoder and its file are released outside the lock.
    return FMOD_ERR_NONE;
}

bool Library::TakeFileFailure() {
    std::lock_guard lock(mutex_);
    Reap();
    bool failedNow = false;
    for (auto& [id, stream] : streams_) failedNow |= stream->CheckFile(Heard());
    if (failedNow) {
        // A stream whose file went while it played falls silent where it is heard.
        const Change change(*this);
        const std::int64_t heard = Rewind();
        for (auto& [id, stream] : streams_) {
            Voice* voice = stream->voice;
            if (!stream->fileFailed() || !voice || voice->failed()) continue;
            voice->RampTo(std::max(heard, voice->start()), 0.0f, Frames(kRampMs));
            voice->Fail(heard + Frames(kRampMs));
        }
    }
    for (auto& [id, stream] : streams_) {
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

}  // namespace gyrola::device::sound
