#include "host/headless/headless_host.h"

#include <cstdio>

#include "host/png_writer.h"
#include "win/user.h"

namespace gyrola::device {

HeadlessHost::HeadlessHost(Clock& clock, const Screen& screen, Script script, InputSink input,
                           std::filesystem::path audioOut)
    : HeadlessHost(clock, screen, std::optional<ScriptReader>(), std::move(input),
                   std::move(audioOut)) {
    pending_.assign(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end()));
}

HeadlessHost::HeadlessHost(Clock& clock, const Screen& screen, ScriptReader script, InputSink input,
                           std::filesystem::path audioOut)
    : HeadlessHost(clock, screen, std::optional<ScriptReader>(std::move(script)), std::move(input),
                   std::move(audioOut)) {}

HeadlessHost::HeadlessHost(Clock& clock, const Screen& screen, std::optional<ScriptReader> reader,
                           InputSink input, std::filesystem::path audioOut)
    : clock_(clock),
      screen_(screen),
      reader_(std::move(reader)),
      input_(std::move(input)),
      audio_(clock, std::move(audioOut), [this](const std::string& line) { Report(line); }) {}

bool HeadlessHost::Finish() {
    audio_.Finish();
    return ok_;
}

HeadlessHost::~HeadlessHost() {
    Finish();
}

const ScriptStep* HeadlessHost::Peek() {
    if (pending_.empty() && reader_) {
        Script steps;
        try {
            if (reader_->Next(steps)) {
                pending_.assign(std::make_move_iterator(steps.begin()),
                                std::make_move_iterator(steps.end()));
            } else {
                reader_.reset();
            }
        } catch (const ScriptError& e) {
            Report(e.what());
            scriptFailed_ = true;
            audio_.Discard();  // the sound of a run that did not happen as written
            Stop();
        }
    }
    return pending_.empty() ? nullptr : &pending_.front();
}

void HeadlessHost::Stop() {
    pending_.clear();
    reader_.reset();
    waitUntil_.reset();
}

// Runs the next script step: true when it delivered an input.
bool HeadlessHost::RunLine() {
    const ScriptStep step = std::move(pending_.front());
    pending_.pop_front();
    if (const auto* wait = std::get_if<ScriptWait>(&step.action)) {
        waitUntil_ = clock_.Now() + wait->ms;
        return false;
    }
    if (const auto* shot = std::get_if<ScriptScreenshot>(&step.action)) {
        TakeScreenshot(shot->file);
        return false;
    }
    if (const auto* pen = std::get_if<ScriptPen>(&step.action)) {
        penDown_ = pen->message != WM_LBUTTONUP;
        penAt_ = {pen->x, pen->y};
        input_.pen(pen->message, pen->x, pen->y);
    } else if (const auto* key = std::get_if<ScriptKey>(&step.action)) {
        input_.key(key->vk);
    } else {
        input_.close();
    }
    return true;
}

bool HeadlessHost::WaitForInput(std::optional<std::uint64_t> deadline) {
    lastPoll_.reset();  // the device is idle: whatever handler polled before has returned
    while (true) {
        if (waitUntil_) {
            const std::uint64_t now = clock_.Now();
            if (now < *waitUntil_) {
                // Run the device up to whatever comes first: its own next deadline or the end
                // of the wait. The window system then handles what fell due and idles again.
                clock_.AdvanceTo(deadline ? std::min(*deadline, *waitUntil_) : *waitUntil_);
                return true;
            }
            waitUntil_.reset();
        }
        if (!Peek()) return false;
        if (RunLine()) return true;
    }
}

void HeadlessHost::PollInput() {
    // The script goes on inside a busy handler only when that handler is waiting for input:
    // a wait it slept through has ended, or it sleeps between polls (scanning while a button
    // is held). A handler that merely drains its queue gets nothing, so the next line still
    // comes when the device is idle; and a waiting loop cannot hang on a line that would
    // otherwise need an idle device.
    const std::uint64_t now = clock_.Now();
    const bool waiting = lastPoll_ && now > *lastPoll_;
    lastPoll_ = now;
    if (waitUntil_) {
        if (now < *waitUntil_) return;
    } else if (!waiting) {
        return;
    }
    while (waitUntil_ || Peek()) {
        if (waitUntil_) {
            if (now < *waitUntil_) return;
            waitUntil_.reset();
            continue;
        }
        if (RunLine()) return;
    }
    // The script ended with the pen down. A handler waiting for it to lift (scanning while a
    // button is held) would wait forever, so it lifts where it was.
    if (penDown_) {
        penDown_ = false;
        input_.pen(WM_LBUTTONUP, penAt_.x, penAt_.y);
    }
}

void HeadlessHost::TakeScreenshot(const std::filesystem::path& file) {
    std::string error;
    if (WritePng(file, VisibleImage(screen_), error)) return;
    Report(error);
    // The run stops here: what follows in the script would check a picture that is missing.
    Stop();
}

void HeadlessHost::Report(const std::string& line) {
    ok_ = false;
    std::fprintf(stderr, "gyrola: %s\n", line.c_str());
}

}  // namespace gyrola::device
