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
#include "host/quote.h"
#include "kernel/folders.h"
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

// The folder the device will browse, checked before it boots: a typo in --storage is said at
// once instead of showing an empty library. Empty when it can be browsed.
std::string CheckStorage(Options& options) {
    const bool given = !options.storage.empty();
    options.storage = ChooseStorageFolder(options.storage, HostEnvironment::FromProcess());
    const std::string problem = StorageProblem(options.storage);
    if (problem.empty()) return {};
    return (given ? "--storage " : "storage ") + Printable(options.storage.string()) + ": " +
           problem;
}

int Run(Options options) {
    if (const std::string problem = CheckStorage(options); !problem.empty()) {
        Error(problem);
        return kExitUsage;
    }
    std::fprintf(stderr, "gyrola: storage: %s\n", Printable(options.storage.string()).c_str());
    // The script is opened before the device boots, so that one that cannot be read stops the
    // run before anything has happened; its lines are read as the run goes.
    std::optional<ScriptReader> script;
    if (!options.script.empty()) {
        try {
            script.emplace(options.script, options.width, options.height);
        } catch (const ScriptError& e) {
            Error(e.what());
            return kExitUsage;
        }
    }
    HeadlessHost* headless = nullptr;
    std::string desktopError;
    auto makeHost = [&](Device& device) -> std::unique_ptr<Host> {
        if (device.options.headless) {
            auto host = MakeHeadlessHost(device, std::move(script));
            headless = host.get();
            return host;
        }
        return MakeDesktopHost(device, &desktopError);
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

        // A bad script line stopped the run: its outputs would show a run that did not happen.
        if (headless && headless->scriptFailed()) return kExitUsage;
        int status = result;
        const Options& o = device->options;
        if (!o.screenshot.empty()) {
            std::string error;
            if (!WritePng(o.screenshot, VisibleImage(device->screen), error)) {
                Error(error);
                status = kExitFailure;
            }
        }
        if (headless && !headless->Finish()) status = kExitFailure;
        return status;
    } catch (const std::exception& e) {
        Error(desktopError.empty() ? std::string("cannot start the device: ") + e.what()
                                   : desktopError);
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
