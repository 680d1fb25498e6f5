#include "host/sdl/sdl_audio.h"

#include <cstdint>
#include <cstdio>

namespace gyrola::device {

namespace {

// The audio buffer in frames: a power of two near what the library asked for.
Uint16 BufferFrames(int requested) {
    int frames = 256;
    while (frames < 32768 && frames * 3 / 2 < requested) frames *= 2;
    return static_cast<Uint16>(frames);
}

}  // namespace

bool SdlAudio::Open(const AudioSpec& spec, AudioPull pull) {
    Close();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail();
    SDL_AudioSpec want{};
    want.freq = spec.rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(spec.channels);
    want.samples = BufferFrames(spec.bufferFrames);
    want.callback = Callback;
    want.userdata = this;
    // The callback reads pull_ only while the device is open: set before, cleared after.
    pull_ = std::move(pull);
    channels_ = spec.channels;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        pull_ = nullptr;
        return Fail();
    }
    failing_ = false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlAudio::Fail() {
    if (!failing_) std::fprintf(stderr, "gyrola: no sound: %s\n", SDL_GetError());
    failing_ = true;
    return false;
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
