// The gyrola executable: reads the command line, boots the device on the chosen host, runs
// the player's WinMain, and writes the headless outputs when the run ends.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/device.h"
#include "gdi/bmp.h"
#include "host/headless/headless_host.h"
#include "host/options.h"
#include "host/png_writer.h"
#include "player_resources.h"
#include "win/user.h"

namespace gyrola::device {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kIconId = 101;

void Error(const std::string& line) {
    std::fprintf(stderr, "gyrola: %s\n", line.c_str());
}

// The window icon: icon resource 101 of the program, when it has one.
void SetProgramIcon(Device& device) {
    for (const Resource& resource : device.options.resources) {
        if (resource.type != ResourceType::Icon || resource.id != kIconId) continue;
        if (auto icon = DecodeBmp(resource.data)) device.host->SetIcon(*icon);
        return;
    }
}

int Run(Options options) {
    // The script is read before the device boots, so a bad line stops the run before
    // anything has happened.
    std::optional<Script> script;
    if (!options.script.empty()) {
        try {
            script = LoadScript(options.script, options.width, options.height);
        } catch (const ScriptError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return kExitUsage;
        }
    }
    HeadlessHost* headless = nullptr;
    bool noDisplay = false;
    auto makeHost = [&](Device& device) -> std::unique_ptr<Host> {
        if (device.options.headless) {
            auto host = std::make_unique<HeadlessHost>(
                device.clock, device.screen, script ? std::move(*script) : Script{},
                WindowSystemInput(), device.options.audioOut);
            headless = host.get();
            return host;
        }
        auto host = MakeDesktopHost(device);
        noDisplay = host == nullptr;
        return host;
    };
    try {
        ScopedDevice device(std::move(options), makeHost);
        SetProgramIcon(device.device());
        // The C runtime's rand() is the device's: a desktop run draws new shuffles each time,
        // a headless run keeps the runtime's fixed start so that a script replays exactly.
        if (!device->options.headless) std::srand(std::random_device{}());
        HINSTANCE__ program{};  // the program's instance handle; only its identity matters
        WCHAR commandLine[] = u"";
        const int result = WinMain(&program, nullptr, commandLine, SW_SHOW);

        int status = result;
        const Options& o = device->options;
        if (!o.screenshot.empty()) {
            std::string error;
            if (!WritePng(o.screenshot, VisibleImage(device->screen), error)) {
                Error(error);
                status = kExitFailure;
            }
        }
        if (headless && !headless->ok()) status = kExitFailure;
        return status;
    } catch (const std::exception& e) {
        if (noDisplay) {
            Error(
                "no display: run with --headless (and --script FILE), or under a virtual "
                "display such as xvfb-run");
        } else {
            Error(std::string("cannot start the device: ") + e.what());
        }
        return kExitFailure;
    }
}

}  // namespace
}  // namespace gyrola::device

int main(int argc, char** argv) {
    using gyrola::device::CommandLine;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    CommandLine command = gyrola::device::ParseCommandLine(args);
    switch (command.action) {
        case CommandLine::Action::Help:
            std::fputs(gyrola::device::Usage().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("%s\n", gyrola::device::VersionLine().c_str());
            return 0;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "gyrola: %s (see gyrola --help)\n", command.error.c_str());
            return gyrola::device::kExitUsage;
        case CommandLine::Action::Run:
            break;
    }
    command.options.resources = gyrola::PlayerResources();
    return gyrola::device::Run(std::move(command.options));
}
