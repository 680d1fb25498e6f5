// The headless host's sound output: it pulls the frames of each advance of the virtual clock
// as the advance happens, and writes them to a WAV file or nowhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/audio_output.h"
#include "core/clock.h"
#include "host/wav_writer.h"

namespace gyrola::device {

class HeadlessAudio final : public AudioOutput {
  public:
    /// Renders on `clock`'s advances into the WAV file `wavFile` (none when empty), put in
    /// place by Finish. Failures go to `report`, one line each.
    HeadlessAudio(Clock& clock, std::filesystem::path wavFile,
                  std::function<void(const std::string&)> report);
    ~HeadlessAudio() override { Close(); }
    HeadlessAudio(const HeadlessAudio&) = delete;
    HeadlessAudio& operator=(const HeadlessAudio&) = delete;

    PullModel pullModel() const override { return PullModel::Clock; }
    /// Plays at the rate asked for, 44,100 Hz when asked for its own.
    std::optional<AudioSpec> Open(const AudioSpec& wanted, AudioPull pull) override;
    void Close() override;

    /// Closes the output and puts the WAV file in place; nothing is written after.
    void Finish();
    /// Drops the WAV file: the previous one stays as it was.
    void Discard() { wav_.reset(); }

  private:
    void Render(std::uint64_t from, std::uint64_t to);

    Clock& clock_;
    std::function<void(const std::string&)> report_;
    AudioPull pull_;                 // the open output's source, if any
    AudioSpec spec_;                 // its format
    int listener_ = 0;               // clock advance listener while open
    std::filesystem::path wavFile_;  // where the sound goes; empty: nowhere
    std::optional<WavWriter> wav_;
    std::unique_ptr<std::int16_t[]> buffer_;  // one pull's frames, in the open format
};

}  // namespace gyrola::device
