// The player heard through its real executable, headless into its WAV output or in its desktop
// window (on the X server of $DISPLAY) into SDL's disk output or through a PulseAudio server of
// its own, and the references it is held against: the format's own decoder (mpg123 for MP3),
// and sox's best rate conversion of its decode.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gyrola::listen {

struct Recording {
    int rate = 0;
    std::vector<std::int16_t> left;      // the left channel
    std::vector<std::size_t> keyFrames;  // desktop: frames heard when each key was sent
};

/// A key sent `afterMs` after the one before it (the first, after playing began).
struct KeyEvent {
    int afterMs;
    std::string key;  // RIGHT, DOWN, ...
};

class Player {
  public:
    Player(std::filesystem::path executable, std::filesystem::path work)
        : executable_(std::move(executable)), work_(std::move(work)) {}

    /// Plays the one folder in `storage` from its first track (Explore, the folder, the track)
    /// at `mixRate` (0: the output's own) and volume `volume`, sends `keys`, and takes down
    /// `ms` of sound from the start. Desktop runs need an X server.
    Recording Headless(const std::filesystem::path& storage, int mixRate, int volume,
                       const std::vector<KeyEvent>& keys, int ms) const;
    Recording Desktop(const std::filesystem::path& storage, int mixRate, int volume,
                      const std::vector<KeyEvent>& keys, int ms) const;
    /// The desktop player through a PulseAudio server whose sound card (a null sink) plays at
    /// `rate`, the player at the card's own rate: what its monitor recorded.
    Recording Server(const std::filesystem::path& storage, int rate, int volume,
                     const std::vector<KeyEvent>& keys, int ms) const;

  private:
    std::filesystem::path Config(int volume) const;
    /// In the window of the player `pid`: plays its one folder (Explore, the folder, the
    /// track), sends `keys` on time, `sending` called just before each, and returns once `ms`
    /// have gone by since the track was chosen.
    void PlayInWindow(pid_t pid, const std::vector<KeyEvent>& keys, int ms,
                      const std::function<void()>& sending) const;

    std::filesystem::path executable_;
    std::filesystem::path work_;
};

/// The format's own decoder's 16-bit decode of `file` (mpg123, flac, oggdec, opusdec at 48 kHz,
/// ffmpeg for MP4), taken to `rate` by sox's very high quality rate conversion when that differs
/// from the file's.
Recording Reference(const std::filesystem::path& file, int rate, const std::filesystem::path& work);

}  // namespace gyrola::listen
