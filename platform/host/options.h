// The command line of the gyrola executable: options of the device, not of the player.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/device.h"

namespace gyrola::device {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    Options options;    // Action::Run: the device to boot
    std::string error;  // Action::Error: one line naming the option at fault
};

/// Reads the arguments after the program name. --help and --version win over what follows
/// them; the first bad argument ends the reading with Action::Error. --script, --screenshot
/// and --audio-out imply --headless.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

/// The usage text that --help prints.
std::string Usage();

/// "gyrola 1.5.0", what --version prints.
std::string VersionLine();

}  // namespace gyrola::device
