#include "face.h"

#include <cmath>

#include "materials.h"

namespace gyrola::skin_art {

namespace {

constexpr double kSoft = 0.5;  // edges are softened over half a pixel before supersampling

// The frame: a square about the wheel with rounded corners and a round hole.
constexpr double kFrameHalf = 95.0;
constexpr double kFrameRound = 12.0;
constexpr double kHoleRadius = 89.0;

// The wheel's rings, outwards from the centre.
constexpr double kButtonRadius = 20.0;
constexpr double kCollarInner = 22.6;
constexpr double kTrackInner = 31.0;
constexpr double kTrackOuter = 84.0;
constexpr double kLipOuter = 87.6;

// The LCD window and its bezel.
constexpr Vec kLcdCentre{120.0, 63.0};
constexpr Vec kLcdHalf{91.0, 55.0};
constexpr Vec kBezelCentre{120.0, 62.5};
constexpr Vec kBezelHalf{95.0, 58.5};

double FrameDistance(Vec p) {
    return BoxDistance(p, kWheelCentre, {kFrameHalf, kFrameHalf}, kFrameRound);
}

// Light on a surface tilted along `normal` (a screen direction scaled by the tilt).
double Lit(Vec normal) {
    return Dot(normal, kLight);
}

Rgb Bezel(const Look& look, Vec p, Rgb under) {
    double outer = BoxDistance(p, kBezelCentre, kBezelHalf, 2.0);
    if (outer >= kSoft) return under;
    double inner = BoxDistance(p, kLcdCentre, kLcdHalf);
    double fall = (p.y - 4.0) / 117.0;
    Rgb body = Lift(look.bezel, 0.05 * (1.0 - fall));
    // The innermost pixel is the darkest: the panel sits below the bezel.
    Rgb c = Mix(body, look.bezel * 0.45, Coverage(inner - 1.0, kSoft));
    // The outermost pixel is the plate's edge turning down into the recess.
    Vec inward =
        Gradient([](Vec q) { return BoxDistance(q, kBezelCentre, kBezelHalf, 2.0); }, p) * -1.0;
    Rgb lip = Lift(PlateColor(look, p), 0.5 * look.bevel * 2.0 * Lit(inward) - 0.05);
    c = Mix(lip, c, Coverage(outer + 1.0, kSoft));
    Rgb panel = Hex(look.panel);
    c = Mix(c, panel, Coverage(inner, 0.001));
    return Mix(under, c, Coverage(outer, kSoft));
}

// A rounded rim between `inner` and `outer` radii: it faces inwards on its inner half and
// outwards on its outer half.
double RimLight(double r, double inner, double outer, Vec radial) {
    double u = (r - (inner + outer) / 2.0) / ((outer - inner) / 2.0);
    return Lit(radial * std::clamp(u, -1.0, 1.0));
}

Rgb CentreButton(const Look& look, Vec q, double r) {
    double t = r / kButtonRadius;
    Rgb c = look.accent * (0.78 + 0.45 * Lit(q * (1.0 / kButtonRadius)));
    c = c * (1.0 - 0.38 * SmoothStep(0.72, 1.0, t));
    // A reflected light along the lower edge and a soft highlight at the upper left.
    double rim = SmoothStep(0.78, 0.96, t) * std::max(0.0, (q.y - 0.3 * q.x) / (r + 1e-9));
    c = Mix(c, Lift(look.accent, 0.25), 0.45 * rim);
    Vec spot = q - Vec{-5.5, -8.0};
    double glint = std::exp(-Dot(spot, spot) / 22.0);
    return Mix(c, Grey(1.0), 0.65 * glint);
}

Rgb Wheel(const Look& look, Vec p) {
    Vec d = p - kWheelCentre;
    double r = Length(d);
    Vec radial = r > 0 ? d * (1.0 / r) : Vec{};
    Rgb c = look.gap;
    if (r < kLipOuter + kSoft) {
        Rgb lip = SpunColor(Lift(look.collar, -0.04), p, kWheelCentre, look.sheen, look.seed + 20);
        lip = Lift(lip, 1.4 * look.bevel * RimLight(r, kTrackOuter, kLipOuter, radial));
        c = Mix(c, lip, Coverage(r - kLipOuter, kSoft));
    }
    if (r < kTrackOuter + kSoft) {
        Rgb track = SpunColor(look.track, p, kWheelCentre, look.sheen, look.seed + 30);
        // The lip shades the track below it at the top, the collar at the bottom.
        double underLip = (1.0 - SmoothStep(0.0, 5.0, kTrackOuter - r)) * std::max(0.0, -radial.y);
        double underCollar =
            (1.0 - SmoothStep(0.0, 5.0, r - kTrackInner)) * std::max(0.0, radial.y);
        track = track * (1.0 - 0.22 * underLip - 0.16 * underCollar);
        c = Mix(c, track, Coverage(r - kTrackOuter, kSoft));
    }
    if (r < kTrackInner + kSoft) {
        Rgb collar = SpunColor(look.collar, p, kWheelCentre, look.sheen, look.seed + 40);
        collar = Lift(collar, 1.4 * look.bevel * RimLight(r, kCollarInner, kTrackInner, radial));
        c = Mix(c, collar, Coverage(r - kTrackInner, kSoft));
    }
    if (r < kCollarInner + kSoft) c = Mix(c, look.gap, Coverage(r - kCollarInner, kSoft));
    if (r < kButtonRadius + kSoft) {
        c = Mix(c, CentreButton(look, d, r), Coverage(r - kButtonRadius, kSoft));
    }
    return c;
}

// Each corner button is the part of the frame within kKeySize of its corner, set off from
// the rest by a groove. The square measured here reaches well past the frame's outer edges,
// so that only its two inner sides cut a groove.
constexpr double kKeySize = 46.0;
constexpr double kKeyOverhang = 10.0;

double KeyDistance(const CornerButton& button, Vec p) {
    Vec inward{button.corner.x < kWheelCentre.x ? 1.0 : -1.0,
               button.corner.y < kWheelCentre.y ? 1.0 : -1.0};
    double half = kKeySize / 2.0 + kKeyOverhang;
    return BoxDistance(p, button.corner + inward * (kKeySize - half), {half, half});
}

// The groove around a key: a dark cut whose far wall, facing the light, shows a bright line.
Rgb Groove(const Look& look, const CornerButton& button, Vec p, Rgb c) {
    double lit = Coverage(std::abs(KeyDistance(button, p + kLight * 1.1)) - 0.5, kSoft);
    double cut = Coverage(std::abs(KeyDistance(button, p)) - 0.5, kSoft);
    c = Lift(c, 0.6 * look.bevel * lit);
    return Mix(c, look.frameEdge * 0.8, 0.85 * cut);
}

// A pressed key sits a little deeper: darker, and shaded along its inner edges.
Rgb Pressed(const CornerButton& button, Vec p, Rgb c) {
    double inside = -KeyDistance(button, p);
    if (inside <= 0) return c;
    double edge = 1.0 - SmoothStep(0.0, 3.0, inside);
    return c * (1.0 - Coverage(-inside, kSoft) * (0.09 + 0.10 * edge));
}

Rgb Mark(const Look& look, const CornerButton& button, Vec p, bool pressed, Rgb c) {
    Vec q = p - button.mark;
    double d = SymbolDistance(button.symbol, q);
    if (pressed) {
        // The lit symbol glows a little onto the frame around it.
        double glow = d > 0 ? 0.55 * std::exp(-d / 1.7) : 0.0;
        c = Mix(c, look.accent, glow);
        Rgb lit = Mix(look.lit, Grey(1.0), 0.2 * Clamp01(0.5 - q.y / 11.0));
        return Mix(c, lit, Coverage(d, kSoft));
    }
    double emboss = SymbolDistance(button.symbol, q - Vec{0, 1.0});
    c = Mix(c, look.symbolEmboss, 0.8 * Coverage(emboss, kSoft));
    return Mix(c, look.symbol, Coverage(d, kSoft));
}

Rgb Frame(const Look& look, Vec p, int pressed, Rgb under) {
    double share = FrameShare(p);
    if (share <= 0) return under;
    double outer = FrameDistance(p);
    double r = Length(p - kWheelCentre);
    Rgb c = FrameColor(look, p);
    // Raised: the outer edge rounds down to the plate, the hole's edge down to the wheel.
    double edge = 1.0 - SmoothStep(0.0, 2.5, -outer);
    c = Lift(c, look.bevel * edge * Lit(Gradient(FrameDistance, p)));
    double hole = 1.0 - SmoothStep(0.0, 2.5, r - kHoleRadius);
    c = Lift(c, look.bevel * hole * Lit((kWheelCentre - p) * (1.0 / r)));
    c = Mix(c, look.frameEdge, 0.85 * Coverage(std::abs(outer + 0.45) - 0.45, kSoft));
    c = Mix(c, look.frameEdge, 0.6 * Coverage(std::abs(r - kHoleRadius - 0.45) - 0.45, kSoft));
    for (int i = 0; i < kCornerCount; ++i) {
        const CornerButton& button = kCorners[i];
        if (Length(p - button.corner) > 2.0 * kKeySize) continue;
        if (i == pressed) c = Pressed(button, p, c);
        c = Groove(look, button, p, c);
        if (Length(p - button.mark) < 30.0) c = Mark(look, button, p, i == pressed, c);
    }
    return Mix(under, c, share);
}

}  // namespace

double FrameShare(Vec p) {
    double r = Length(p - kWheelCentre);
    return Coverage(FrameDistance(p), kSoft) * Coverage(kHoleRadius - r, kSoft);
}

Rgb FaceColor(const Look& look, Vec p, int pressed) {
    // The plate is worked out only where it can show: not under the wheel or the panel.
    Rgb c;
    if (Length(p - kWheelCentre) < kHoleRadius + 1.0) {
        c = Wheel(look, p);
    } else if (BoxDistance(p, kLcdCentre, kLcdHalf) < -1.0) {
        c = Hex(look.panel);
    } else {
        c = Bezel(look, p, PlateColor(look, p));
    }
    return Frame(look, p, pressed, c);
}

}  // namespace gyrola::skin_art
