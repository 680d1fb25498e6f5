// The hosts wired to the window system, as the device boots them.
#include "core/device.h"
#include "core/input.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_host.h"

namespace gyrola::device {

InputSink WindowSystemInput() {
    return {input::Pen, input::Key, input::Close, input::Activation};
}

// Loads device.options.script (none when empty); throws ScriptError when it cannot be read or
// has a bad line, so that nothing runs.
std::unique_ptr<Host> MakeHeadlessHost(Device& device) {
    const auto& options = device.options;
    Script script;
    if (!options.script.empty()) script = LoadScript(options.script, options.width, options.height);
    return std::make_unique<HeadlessHost>(device.clock, device.screen, std::move(script),
                                          WindowSystemInput(), options.audioOut);
}

std::unique_ptr<Host> MakeDesktopHost(Device& device) {
    return SdlHost::Open(device.clock, device.screen, device.options.scale, WindowSystemInput());
}

}  // namespace gyrola::device
