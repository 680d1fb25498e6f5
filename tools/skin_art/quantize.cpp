/*
 * Turns a picture into palette indexes in two passes over its pixels. The first pass counts the
 * distinct visible colours outside the exact list; they go into the palette unchanged if they fit
 * in the room left, and otherwise through the median cut. The second pass gives each visible pixel
 * its nearest entry. Exact colours come first in the palette, then the chosen ones, then the key,
 * and the second pass relies on that order. Boxes are index ranges into one shared colour list,
 * which splitting reorders in place.
 */
#include "quantize.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <stdexcept>

namespace gyrola::skin_art {

namespace {

struct Weighted {
    std::uint32_t color;
    std::uint32_t count;
};

// Channel 0 is the high byte and channel 2 the low one: 0x102030 gives 16, 32 and 48.
int Channel(std::uint32_t c, int ch) {
    return static_cast<int>((c >> (16 - 8 * ch)) & 0xFF);
}

// Green weighs most and blue least, as the eye judges differences.
constexpr std::array<double, 3> kWeight{3.0, 4.0, 2.0};

// The result stays squared, which is enough for comparing and summing: a difference of 10 gives
// 400 in green alone but 200 in blue alone.
double Distance(std::uint32_t a, const std::array<double, 3>& b) {
    double d = 0;
    for (int ch = 0; ch < 3; ++ch) {
        double v = Channel(a, ch) - b[ch];
        d += kWeight[ch] * v * v;
    }
    return d;
}

std::array<double, 3> Components(std::uint32_t c) {
    return {double(Channel(c, 0)), double(Channel(c, 1)), double(Channel(c, 2))};
}

std::uint32_t Pack(const std::array<double, 3>& c) {
    std::uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        // The cast truncates, so adding 0.5 first rounds to nearest; 254.7 becomes 255.2, which
        // the clamp holds at 255.
        auto byte = static_cast<std::uint32_t>(std::clamp(c[ch] + 0.5, 0.0, 255.0));
        v = v << 8 | byte;
    }
    return v;
}

// The colours of a box of the median cut: a range of the shared colour list.
struct Box {
    std::size_t begin;
    std::size_t end;
    double error;  // weighted squared distance of its colours to their mean
};

// Weighted by pixel count. The range must hold at least one colour, or the division is by zero.
std::array<double, 3> Mean(const std::vector<Weighted>& colors, std::size_t begin,
                           std::size_t end) {
    std::array<double, 3> sum{};
    double n = 0;
    for (std::size_t i = begin; i < end; ++i) {
        for (int ch = 0; ch < 3; ++ch)
            sum[ch] += double(Channel(colors[i].color, ch)) * colors[i].count;
        n += colors[i].count;
    }
    for (double& v : sum) v /= n;
    return sum;
}

Box MakeBox(const std::vector<Weighted>& colors, std::size_t begin, std::size_t end) {
    std::array<double, 3> mean = Mean(colors, begin, end);
    double error = 0;
    for (std::size_t i = begin; i < end; ++i)
        error += Distance(colors[i].color, mean) * colors[i].count;
    return {begin, end, error};
}

// Sorts only the box's own range, so the ranges of all other boxes stay valid.
void SplitBox(std::vector<Weighted>& colors, const Box& box, std::vector<Box>& boxes) {
    std::array<double, 3> mean = Mean(colors, box.begin, box.end);
    std::array<double, 3> spread{};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            double v = Channel(colors[i].color, ch) - mean[ch];
            spread[ch] += kWeight[ch] * v * v * colors[i].count;
        }
    }
    int ch = int(std::max_element(spread.begin(), spread.end()) - spread.begin());
    auto first = colors.begin() + std::ptrdiff_t(box.begin);
    auto last = colors.begin() + std::ptrdiff_t(box.end);
    std::sort(first, last, [ch](const Weighted& a, const Weighted& b) {
        int ca = Channel(a.color, ch);
        int cb = Channel(b.color, ch);
        // std::sort is not stable, so the packed value settles ties and keeps the order
        // repeatable.
        return ca != cb ? ca < cb : a.color < b.color;
    });
    double total = 0;
    for (auto it = first; it != last; ++it) total += it->count;
    double running = 0;
    std::size_t cut = box.begin + 1;
    // Cuts where half the pixels are reached, yet leaves at least one colour on each side. Counts
    // 5, 1, 1, 1 cut after the first colour, as 10 >= 8; counts 1, 1, 6 never reach half before
    // the loop ends, so the cut falls before the last.
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
        running += colors[i].count;
        cut = i + 1;
        if (running * 2 >= total) break;
    }
    boxes.push_back(MakeBox(colors, box.begin, cut));
    boxes.push_back(MakeBox(colors, cut, box.end));
}

std::vector<std::uint32_t> MedianCut(std::vector<Weighted> colors, std::size_t wanted) {
    std::vector<Box> boxes{MakeBox(colors, 0, colors.size())};
    while (boxes.size() < wanted) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box& a, const Box& b) { return a.error < b.error; });
        // A zero error means the worst box holds a single colour, so no box is left to split and
        // the palette may come out smaller than wanted.
        if (worst->error <= 0 || worst->end - worst->begin < 2) break;
        // Copied because the erase invalidates the iterator.
        Box box = *worst;
        boxes.erase(worst);
        SplitBox(colors, box, boxes);
    }

    // Lloyd's passes move each palette colour to the mean of the colours nearest to it.
    std::vector<std::array<double, 3>> centres;
    for (const Box& box : boxes) centres.push_back(Mean(colors, box.begin, box.end));
    for (int pass = 0; pass < 4; ++pass) {
        // Slots 0 to 2 sum the channels by pixel count; slot 3 is the pixel count itself.
        std::vector<std::array<double, 4>> sums(centres.size());
        for (const Weighted& w : colors) {
            std::size_t best = 0;
            double bestDistance = std::numeric_limits<double>::max();
            for (std::size_t i = 0; i < centres.size(); ++i) {
                double d = Distance(w.color, centres[i]);
                if (d < bestDistance) bestDistance = d, best = i;
            }
            for (int ch = 0; ch < 3; ++ch) sums[best][ch] += double(Channel(w.color, ch)) * w.count;
            sums[best][3] += w.count;
        }
        for (std::size_t i = 0; i < centres.size(); ++i) {
            // A centre that attracted no colour stays where it was, which avoids dividing by zero.
            if (sums[i][3] == 0) continue;
            for (int ch = 0; ch < 3; ++ch) centres[i][ch] = sums[i][ch] / sums[i][3];
        }
    }
    std::vector<std::uint32_t> palette;
    for (const auto& c : centres) palette.push_back(Pack(c));
    std::sort(palette.begin(), palette.end());
    // Different centres can round to the same 8-bit colour, and unique only drops neighbours,
    // hence the sort before it.
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    return palette;
}

}  // namespace

IndexedImage Quantize(const Picture& picture, const PaletteRules& rules) {
    IndexedImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.index.resize(picture.color.size());

    std::vector<std::uint32_t> entries = rules.exact;
    auto isExact = [&](std::uint32_t c) {
        return std::find(rules.exact.begin(), rules.exact.end(), c) != rules.exact.end();
    };

    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i < picture.color.size(); ++i) {
        if (picture.key[i]) continue;
        std::uint32_t c = ToRgb8(picture.color[i]);
        if (!isExact(c)) pixels.push_back(c);
    }
    // Sorting puts equal colours side by side, so comparing with the last entry is enough to count
    // them.
    std::sort(pixels.begin(), pixels.end());
    std::vector<Weighted> colors;
    for (std::uint32_t c : pixels) {
        if (!colors.empty() && colors.back().color == c) {
            ++colors.back().count;
        } else {
            colors.push_back({c, 1});
        }
    }

    // Two exact colours and a key leave 253 entries.
    std::size_t room = 256 - entries.size() - (rules.key ? 1 : 0);
    std::vector<std::uint32_t> chosen;
    if (colors.size() <= room) {
        for (const Weighted& w : colors) chosen.push_back(w.color);
    } else {
        chosen = MedianCut(colors, room);
    }
    if (rules.key) {
        // A visible colour this close to the key would be taken for it by eye or by a blit.
        for (std::uint32_t c : chosen) {
            // The limit is 19200 in weighted squared units. In green alone a difference of 69
            // gives 19044 and throws, while 70 gives 19600 and passes.
            if (Distance(c, Components(*rules.key)) < 3 * 80.0 * 80.0) {
                throw std::runtime_error("a visible colour lies next to the key colour");
            }
        }
    }
    entries.insert(entries.end(), chosen.begin(), chosen.end());
    // Both the bound of the nearest search, which thereby never picks the key, and the index at
    // which the key is stored.
    const std::size_t visible = entries.size();
    if (rules.key) entries.push_back(*rules.key);
    std::copy(entries.begin(), entries.end(), image.palette.begin());

    // Remembers the answer for each distinct colour, so the palette is searched once per colour
    // and not once per pixel.
    std::map<std::uint32_t, std::uint8_t> nearest;
    for (std::size_t i = 0; i < picture.color.size(); ++i) {
        if (picture.key[i]) {
            image.index[i] = static_cast<std::uint8_t>(visible);
            continue;
        }
        std::uint32_t c = ToRgb8(picture.color[i]);
        auto found = nearest.find(c);
        if (found == nearest.end()) {
            std::size_t best = 0;
            double bestDistance = std::numeric_limits<double>::max();
            for (std::size_t e = 0; e < visible; ++e) {
                double d = Distance(entries[e], Components(c));
                // The strict comparison lets the lowest index win a tie; an exact colour finds
                // itself at distance 0.
                if (d < bestDistance) bestDistance = d, best = e;
            }
            found = nearest.emplace(c, static_cast<std::uint8_t>(best)).first;
        }
        image.index[i] = found->second;
    }
    return image;
}

}  // namespace gyrola::skin_art
