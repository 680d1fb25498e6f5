// The hosts wired to the window system, as the device boots them.
#include "core/device.h"
#include "core/input.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_host.h"

namespace gyrola::device {

InputSink WindowSystemInput() {
    return {input::Pen, input::Key, input::Close, input::Activation, input::Restore};
}

// Opens device.options.script (none when empty); throws ScriptError when it cannot be read,
// so that nothing runs. Its lines are read as the run goes.
std::unique_ptr<Host> MakeHeadlessHost(Device& device) {
    const auto& options = device.options;
    if (options.script.empty()) {
        return std::make_unique<HeadlessHost>(device.clock, device.screen, Script{},
                                              WindowSystemInput(), options.audioOut);
    }
    return std::make_unique<HeadlessHost>(
        device.clock, device.screen, ScriptReader(options.script, options.width, options.height),
        WindowSystemInput(), options.audioOut);
}

std::unique_ptr<Host> MakeDesktopHost(Device& device, std::string* why) {
    const WindowPlacement placement{device.options.scale, device.options.fullscreen};
    return SdlHost::Open(device.clock, device.screen, placement, WindowSystemInput(), why);
}

}  // namespace gyrola::device
