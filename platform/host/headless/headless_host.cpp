#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/png_writer.h"
#include "host/utf8.h"
#include "win/user.h"

namespace gyrola::device {

namespace {

// Frames of sound due by device time `ms`: whole frames only, so that consecutive advances
// pull every frame exactly once however the time is cut.
std::uint64_t FramesAt(std::uint64_t ms, int rate) {
    return ms * static_cast<std::uint64_t>(rate) / 1000;
}

constexpr int kChunkFrames = 4096;

}  // namespace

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
      audioOut_(std::move(audioOut)) {
    if (!audioOut_.empty()) {
        wav_.emplace(audioOut_, spec_.rate, spec_.channels);
        if (!wav_->ok()) Report(wav_->error());
    }
}

bool HeadlessHost::Finish() {
    CloseAudio();
    if (wav_ && wav_->ok() && !wav_->Commit()) Report(wav_->error());
    wav_.reset();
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
            wav_.reset();  // the sound of a run that did not happen as written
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

bool HeadlessHost::OpenAudio(const AudioSpec& spec, AudioPull pull) {
    CloseAudio();
    if (wav_ && (spec.rate != wav_->rate() || spec.channels != wav_->channels())) {
        if (wav_->dataBytes() == 0 && wav_->ok()) {
            // Nothing is written yet, so the file can still take this format.
            wav_.emplace(audioOut_, spec.rate, spec.channels);
            if (!wav_->ok()) Report(wav_->error());
        } else if (wav_->ok()) {
            Report("cannot write " + audioOut_.string() +
                   ": the sound format changed during the run");
            wav_.reset();
            ok_ = false;
        }
    }
    spec_ = spec;
    pull_ = std::move(pull);
    listener_ = clock_.AddAdvanceListener(
        [this](std::uint64_t from, std::uint64_t to) { Render(from, to); });
    return true;
}

void HeadlessHost::CloseAudio() {
    if (!listener_) return;
    clock_.RemoveAdvanceListener(listener_);
    listener_ = 0;
    pull_ = nullptr;
}

void HeadlessHost::Render(std::uint64_t from, std::uint64_t to) {
    std::uint64_t frames = FramesAt(to, spec_.rate) - FramesAt(from, spec_.rate);
    std::vector<std::int16_t> buffer(static_cast<size_t>(kChunkFrames) * spec_.channels);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<std::uint64_t>(frames, kChunkFrames));
        pull_(buffer.data(), n);
        if (wav_ && wav_->ok() &&
            !wav_->Append(std::span(buffer).first(static_cast<size_t>(n) * spec_.channels))) {
            Report(wav_->error());
        }
        frames -= static_cast<std::uint64_t>(n);
    }
}

void HeadlessHost::ShowMessageBox(std::u16string_view caption, std::u16string_view text) {
    std::string line = ToUtf8(caption) + ": " + ToUtf8(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::fprintf(stderr, "%s\n", line.c_str());
}

void HeadlessHost::Report(const std::string& line) {
    ok_ = false;
    std::fprintf(stderr, "gyrola: %s\n", line.c_str());
}

}  // namespace gyrola::device
