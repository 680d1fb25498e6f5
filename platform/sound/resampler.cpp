#include "sound/resampler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <numeric>
#include <utility>

namespace gyrola::device::sound {

namespace {

constexpr int kMaxPhases = 1024;       // finer ratios round the phase to 1/1024 of a frame
constexpr double kZeroCrossings = 16;  // of the sinc on each side, at the lower rate
constexpr double kRolloff = 0.92;      // cut-off as a fraction of the lower Nyquist rate
constexpr double kKaiserBeta = 8.0;    // about 80 dB of stop-band attenuation
constexpr double kHalfBandBeta = 6.0;  // about 63 dB of stop-band attenuation
// Input frames the filter is done with before they are moved out: few enough that the buffer
// stays small (and its pages few), many enough that moves are rare.
constexpr std::int64_t kCompactFrames = 4096;

// Zeroth-order modified Bessel function of the first kind, by its power series.
double BesselI0(double x) {
    double sum = 1;
    double term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-12) break;
    }
    return sum;
}

// Kaiser window at t in [-1, 1].
double Kaiser(double t, double beta) {
    if (t <= -1 || t >= 1) return 0;
    return BesselI0(beta * std::sqrt(1 - t * t)) / BesselI0(beta);
}

double Sinc(double x) {
    if (x == 0) return 1;
    return std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

}  // namespace

// The coefficients of one ratio, made once and shared: opening a stream costs no table.
struct Resampler::Filter {
    Kind kind = Kind::Copy;
    int lookBack = 0;
    int lookAhead = 0;
    int phases = 1;                   // rows of the polyphase table
    int taps = 0;                     // coefficients per row
    std::vector<float> coefficients;  // phases rows of taps, or the half-band's one side
};

std::shared_ptr<const Resampler::Filter> Resampler::FilterFor(int src, int dst) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<const Filter>> made;
    std::lock_guard lock(mutex);
    std::shared_ptr<const Filter>& cached = made[{src, dst}];
    if (cached) return cached;
    auto filter = std::make_shared<Filter>();
    std::vector<float>& coefficients = filter->coefficients;
    if (src == dst) {
        filter->kind = Kind::Copy;
    } else if (src == 2 * dst) {
        // Odd taps t = ±1, ±3, ... of 0.5 sinc(t / 2); the even ones are zero, the centre 0.5.
        filter->kind = Kind::Halve;
        filter->lookBack = filter->lookAhead = 2 * static_cast<int>(kHalfBandPairs) - 1;
        double sum = 0.5;
        for (std::size_t k = 0; k < kHalfBandPairs; ++k) {
            const double t = 2 * static_cast<double>(k) + 1;
            const double c = 0.5 * Sinc(t / 2) *
                             Kaiser(t / (2 * static_cast<double>(kHalfBandPairs)), kHalfBandBeta);
            coefficients.push_back(static_cast<float>(c));
            sum += 2 * c;
        }
        for (float& c : coefficients) c = static_cast<float>(c / sum);
        coefficients.insert(coefficients.begin(), static_cast<float>(0.5 / sum));
    } else {
        filter->kind = Kind::Polyphase;
        // The phase numerator steps by src modulo dst, so dst rows cover every phase.
        const int phases = std::min(dst, kMaxPhases);
        const double cutoff = std::min(1.0, static_cast<double>(dst) / src) * kRolloff;
        const int half = static_cast<int>(std::ceil(kZeroCrossings / cutoff));
        const int lookBack = half - 1;
        const int taps = 2 * half;
        filter->phases = phases;
        filter->lookBack = lookBack;
        filter->lookAhead = half;
        filter->taps = taps;
        coefficients.resize(static_cast<std::size_t>(phases) * taps);
        for (int p = 0; p < phases; ++p) {
            const double offset = static_cast<double>(p) / phases;
            float* row = &coefficients[static_cast<std::size_t>(p) * taps];
            double sum = 0;
            for (int j = 0; j < taps; ++j) {
                const double t = (j - lookBack) - offset;
                const double c = cutoff * Sinc(cutoff * t) * Kaiser(t / half, kKaiserBeta);
                row[j] = static_cast<float>(c);
                sum += c;
            }
            for (int j = 0; j < taps; ++j) row[j] = static_cast<float>(row[j] / sum);
        }
    }
    cached = std::move(filter);
    return cached;
}

Resampler::Resampler(int sourceRate, int targetRate)
    : kernels_(SelectKernels()), src_(sourceRate), dst_(targetRate) {
    const int g = std::gcd(src_, dst_);
    src_ /= g;
    dst_ /= g;
    filter_ = FilterFor(src_, dst_);
    kind_ = filter_->kind;
    lookBack_ = filter_->lookBack;
    lookAhead_ = filter_->lookAhead;
    Reset(0);
}

void Resampler::Reset(int history) {
    const int pad = std::max(0, lookBack_ - history);
    Grow(static_cast<std::size_t>(pad));
    std::fill_n(input_.begin(), 2 * pad, 0.0f);
    frames_ = pad;
    pos_ = pad + history;
    frac_ = 0;
    realEnd_ = pos_;
    finished_ = false;
}

void Resampler::Grow(std::size_t frames) {
    // Grown by doubling and never shrunk, so that input is not zeroed before it is written.
    if (input_.size() >= 2 * frames) return;
    input_.resize(std::max(2 * frames, 2 * input_.size()));
}

float* Resampler::Frame(std::int64_t index) {
    return input_.data() + 2 * index;
}

std::span<float> Resampler::Room(std::size_t frames) {
    Compact();
    Grow(static_cast<std::size_t>(frames_) + frames);
    return {Frame(frames_), 2 * frames};
}

void Resampler::Feed(std::span<const float> samples) {
    if (finished_) return;
    const std::size_t frames = samples.size() / 2;
    if (samples.data() != Frame(frames_)) {
        std::copy_n(samples.begin(), 2 * frames, Room(frames).begin());
    }
    frames_ += static_cast<std::int64_t>(frames);
    realEnd_ = frames_;
}

void Resampler::Finish() {
    if (finished_) return;
    finished_ = true;
    // Silence after the end lets the filter reach the last real frames.
    Grow(static_cast<std::size_t>(frames_ + lookAhead_));
    std::fill_n(Frame(frames_), 2 * lookAhead_, 0.0f);
    frames_ += lookAhead_;
}

void Resampler::Compact() {
    // Drop what the filter will never look at again, once it is worth the move.
    const std::int64_t keepFrom = pos_ - lookBack_;
    if (keepFrom < kCompactFrames || keepFrom * 2 < frames_) return;
    std::copy(Frame(keepFrom), Frame(frames_), Frame(0));
    frames_ -= keepFrom;
    pos_ -= keepFrom;
    realEnd_ -= keepFrom;
}

std::size_t Resampler::Ready() const {
    // Output k has its centre at pos_ + floor((frac_ + k src) / dst). It needs input up to
    // centre + lookAhead, and after the end its centre must still lie on a real frame.
    std::int64_t last = frames_ - 1 - lookAhead_;
    if (finished_) last = std::min(last, realEnd_ - 1);
    if (last < pos_) return 0;
    const std::int64_t room = (last - pos_ + 1) * dst_ - frac_;
    return static_cast<std::size_t>((room + src_ - 1) / src_);
}

std::size_t Resampler::Produce(float* out, std::size_t frames) {
    const std::size_t n = std::min(frames, Ready());
    if (n == 0) return 0;
    switch (kind_) {
        case Kind::Copy:
            ProduceCopy(out, n);
            break;
        case Kind::Halve:
            ProduceHalve(out, n);
            break;
        case Kind::Polyphase:
            ProducePolyphase(out, n);
            break;
    }
    return n;
}

void Resampler::ProduceCopy(float* out, std::size_t n) {
    std::copy_n(Frame(pos_), 2 * n, out);
    pos_ += static_cast<std::int64_t>(n);
}

void Resampler::ProduceHalve(float* out, std::size_t n) {
    for (std::size_t done = 0; done < n; done += kHalfBandBlock) {
        const std::size_t m = std::min(kHalfBandBlock, n - done);
        const float* x = Frame(pos_ + 2 * static_cast<std::int64_t>(done));
        kernels_.halve(x, m, filter_->coefficients.data(), out + 2 * done);
    }
    pos_ += 2 * static_cast<std::int64_t>(n);
}

void Resampler::ProducePolyphase(float* out, std::size_t n) {
    const std::vector<float>& coefficients = filter_->coefficients;
    const int phases = filter_->phases;
    const int taps = filter_->taps;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t phase = static_cast<std::size_t>(frac_ * phases / dst_);
        const float* c = &coefficients[phase * static_cast<std::size_t>(taps)];
        const float* x = Frame(pos_ - lookBack_);
        float sumL = 0;
        float sumR = 0;
        for (int j = 0; j < taps; ++j) {
            sumL += c[j] * x[2 * j];
            sumR += c[j] * x[2 * j + 1];
        }
        out[2 * i] = sumL;
        out[2 * i + 1] = sumR;
        frac_ += src_;
        pos_ += frac_ / dst_;
        frac_ %= dst_;
    }
}

}  // namespace gyrola::device::sound
