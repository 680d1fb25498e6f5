#include "host/sdl/sdl_audio.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace gyrola::device {

namespace {

// The rate asked for when the sound system names none of its own.
constexpr int kFallbackRate = 44100;

// SDL's PulseAudio output asks the server to hold one device buffer and refills it only once it
// has drained, so that an audio thread woken a few milliseconds late (a busy machine) leaves
// the server without sound. The server is asked to hold a little more, through libpulse's own
// setting unless the user made one; a change still reaches the ear well within 50 ms.
constexpr const char* kPulseLatencyMs = "30";

// The audio buffer in frames: the power of two nearest to what the library asked for.
Uint16 BufferFrames(int requested) {
    int frames = 128;
    while (frames < 32768 && frames * 3 / 2 < requested) frames *= 2;
    return static_cast<Uint16>(frames);
}

// The rate the sound system plays at by itself, when it says.
int DeviceRate() {
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) != 0 || spec.freq <= 0) return 0;
    return spec.freq;
}

}  // namespace

std::optional<AudioSpec> SdlAudio::Open(const AudioSpec& wanted, AudioPull pull) {
    Close();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        setenv("PULSE_LATENCY_MSEC", kPulseLatencyMs, /*overwrite=*/0);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail();
    }
    // Asked for the device's own rate, the mix goes out at that rate and SDL converts nothing;
    // a rate the user chose is kept, and SDL converts it if the device cannot take it.
    const bool own = wanted.rate == 0;
    const int deviceRate = own ? DeviceRate() : 0;
    SDL_AudioSpec want{};
    want.freq = own ? (deviceRate ? deviceRate : kFallbackRate) : wanted.rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(wanted.channels);
    want.samples = BufferFrames(wanted.bufferFrames);
    want.callback = Callback;
    want.userdata = this;
    // The callback reads pull_ only while the device is open: set before, cleared after.
    pull_ = std::move(pull);
    channels_ = wanted.channels;
    SDL_AudioSpec have{};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, own ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    if (device_ == 0) {
        pull_ = nullptr;
        return Fail();
    }
    failing_ = false;
    SDL_PauseAudioDevice(device_, 0);
    return AudioSpec{have.freq, wanted.channels, have.samples};
}

std::nullopt_t SdlAudio::Fail() {
    if (!failing_) std::fprintf(stderr, "gyrola: no sound: %s\n", SDL_GetError());
    failing_ = true;
    return std::nullopt;
}

void SdlAudio::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // returns once the callback has finished
    device_ = 0;
    pull_ = nullptr;
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const int frames = bytes / (audio->channels_ * static_cast<int>(sizeof(std::int16_t)));
    audio->pull_(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace gyrola::device
