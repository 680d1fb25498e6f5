// The hosts wired to the window system, as the device boots them.
#include <cstdio>

#include "core/device.h"
#include "core/input.h"
#include "host/headless/headless_host.h"
#include "host/input/wheel_reader.h"
#include "host/mpris/media_service.h"
#include "host/sdl/sdl_host.h"
#include "kernel/debug_trace.h"
#include "win/media.h"

namespace gyrola::device {

namespace {

// A media key of the desktop's keyboard.
void MediaKey(short command) {
    // The media buttons of a wheel device come through here too, since the wheel reader gets the
    // same sink; both therefore count as keyboard commands.
    input::AppCommand(command, FAPPCOMMAND_KEY);
}

}  // namespace

InputSink WindowSystemInput() {
    // Filled by position, so the order must follow InputSink's members. Close, Restore and Quit
    // share one signature: swapping two of them would still compile.
    return {input::Pen,     input::Key,   input::Close, input::Activation, input::Restore,
            input::KeyDown, input::KeyUp, MediaKey,     input::Quit};
}

std::unique_ptr<HeadlessHost> MakeHeadlessHost(Device& device, std::optional<ScriptReader> script) {
    const auto& options = device.options;
    // With an empty script the host's first WaitForInput finds no step and returns false at once.
    if (!script) {
        return std::make_unique<HeadlessHost>(device.clock, device.screen, Script{},
                                              WindowSystemInput(), options.audioOut);
    }
    return std::make_unique<HeadlessHost>(device.clock, device.screen, std::move(*script),
                                          WindowSystemInput(), options.audioOut);
}

// Opens device.options.script (none when empty); throws ScriptError when it cannot be read,
// so that nothing runs. Its lines are read as the run goes.
std::unique_ptr<Host> MakeHeadlessHost(Device& device) {
    const auto& options = device.options;
    if (options.script.empty()) return MakeHeadlessHost(device, std::nullopt);
    // The reader opens the file here, before any host exists; the width and height bound the
    // points its lines may name.
    return MakeHeadlessHost(device, ScriptReader(options.script, options.width, options.height));
}

std::unique_ptr<Host> MakeDesktopHost(Device& device, std::string* why) {
    const WindowPlacement placement{device.options.scale, device.options.fullscreen};
    return SdlHost::Open(device.clock, device.screen, placement, WindowSystemInput(), why);
}

std::unique_ptr<MediaService> MakeMediaService(Device& device) {
    if (device.options.headless || !device.options.mediaControl) {
        DebugTrace("media control: off (%s)", device.options.headless ? "headless" : "--no-mpris");
        return nullptr;
    }
    // FAPPCOMMAND_OEM sets these commands apart from those of MediaKey, which carry
    // FAPPCOMMAND_KEY.
    MediaCommands commands{
        [](short command) { input::AppCommand(command, FAPPCOMMAND_OEM); },
        input::MediaCommand,
    };
    // The callback keeps a reference to the device's clock, so the service must not outlive the
    // device.
    return std::make_unique<MediaService>(std::move(commands),
                                          [&clock = device.clock] { return clock.Now(); });
}

std::unique_ptr<WheelReader> MakeWheelReader(Device& device) {
    const auto& options = device.options;
    // Tested before headless, so the trace appears only when wheel devices were asked for.
    if (options.wheelDevices.empty()) return nullptr;
    if (options.headless) {
        DebugTrace("wheel devices: not read headless, where input is the script's");
        return nullptr;
    }
    // The constructor starts the reading thread, and the sink's functions are then called on that
    // thread. A device that cannot be opened at the start is reported from the constructor itself,
    // on the caller's thread; later failures are reported from the reader's.
    return std::make_unique<WheelReader>(
        options.wheelDevices, WindowSystemInput(),
        [](const std::string& line) { std::fprintf(stderr, "gyrola: %s\n", line.c_str()); });
}

}  // namespace gyrola::device
