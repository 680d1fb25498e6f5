#include "symbols.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gyrola::skin_art {

namespace {

constexpr double kHalfHeight = 5.0;  // every mark is ten pixels tall
constexpr double kBarHalfWidth = 1.15;

double Triangle(Vec q, Vec a, Vec b, Vec c) {
    std::array<Vec, 3> corners{a, b, c};
    return PolygonDistance(q, corners);
}

double Bar(Vec q, double x) {
    return BoxDistance(q, {x, 0}, {kBarHalfWidth, kHalfHeight}, 0.3);
}

double SkipBack(Vec q) {
    q.x -= 0.5;
    double bar = Bar(q, -7.4);
    double first = Triangle(q, {-5.6, 0}, {1.0, -kHalfHeight}, {1.0, kHalfHeight});
    double second = Triangle(q, {1.0, 0}, {7.6, -kHalfHeight}, {7.6, kHalfHeight});
    return std::min({bar, first, second});
}

double PlayPause(Vec q) {
    q.x += 0.2;
    double play = Triangle(q, {-8.0, -kHalfHeight}, {-8.0, kHalfHeight}, {0.2, 0});
    return std::min({play, Bar(q, 3.0), Bar(q, 7.0)});
}

// The stroke runs left along the bottom, from the tail's hook on the right to the head.
double Return(Vec q) {
    q.y += 1.0;
    const double half = 1.1;  // half the stroke's width
    const double bottom = 3.0;
    const double top = -4.0;
    const double hookX = 3.2;
    const double hookRadius = (bottom - top) / 2.0;
    Vec hookCentre{hookX, (bottom + top) / 2.0};
    double shaft = SegmentDistance(q, {-3.6, bottom}, {hookX, bottom});
    double tail = SegmentDistance(q, {hookX, top}, {-0.5, top});
    double hook = q.x >= hookX
                      ? std::abs(Length(q - hookCentre) - hookRadius)
                      : std::min(Length(q - Vec{hookX, top}), Length(q - Vec{hookX, bottom}));
    double stroke = std::min({shaft, tail, hook}) - half;
    double head = Triangle(q, {-8.4, bottom}, {-3.6, bottom - 4.2}, {-3.6, bottom + 4.2});
    return std::min(stroke, head);
}

double Shape(Symbol symbol, Vec q) {
    switch (symbol) {
        case Symbol::SkipBack:
            return SkipBack(q);
        case Symbol::SkipForward:
            return SkipBack({-q.x, q.y});
        case Symbol::Return:
            return Return(q);
        case Symbol::PlayPause:
            return PlayPause(q);
    }
    return 1e9;
}

}  // namespace

double SymbolDistance(Symbol symbol, Vec q) {
    // The shapes are drawn ten pixels tall; the marks on the face are a little larger.
    const double scale = 1.1;
    return Shape(symbol, q * (1.0 / scale)) * scale;
}

}  // namespace gyrola::skin_art
