// The desktop's sound output: an SDL audio device whose own thread pulls the library's ready
// buffer, which it only copies. It plays at the sound system's own rate unless asked otherwise.
#pragma once

#include <SDL2/SDL.h>

#include "core/audio_output.h"

namespace gyrola::device {

class SdlAudio final : public AudioOutput {
  public:
    SdlAudio() = default;
    ~SdlAudio() override { Close(); }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    PullModel pullModel() const override { return PullModel::Callback; }
    /// Starts SDL's audio the first time; says on stderr why there is no sound when it fails
    /// (once, until an open succeeds again: the library keeps trying).
    std::optional<AudioSpec> Open(const AudioSpec& wanted, AudioPull pull) override;
    void Close() override;

  private:
    static void Callback(void* self, Uint8* stream, int bytes);
    std::nullopt_t Fail();

    SDL_AudioDeviceID device_ = 0;
    AudioPull pull_;  // read only by the callback while open
    int channels_ = 2;
    bool failing_ = false;  // the last open failed and said why
};

}  // namespace gyrola::device
