#include "analysis/smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "conversion/palette.h"

namespace tintwell {

namespace {

constexpr int kSlack = 2;                    // per channel: rounding, and blends of blends
constexpr std::size_t kMostSlotsAround = 6;  // distinct Babyz colours around an edge's blend

bool WithinSlack(Colour a, Colour b) {
    return std::abs(a.Red() - b.Red()) <= kSlack && std::abs(a.Green() - b.Green()) <= kSlack &&
           std::abs(a.Blue() - b.Blue()) <= kSlack;
}

// Whether `colour` lies within kSlack per channel of some point of the line
// from a to b in RGB.
bool OnSegment(Colour colour, Colour a, Colour b) {
    double low = 0;
    double high = 1;
    const int cs[3] = {colour.Red(), colour.Green(), colour.Blue()};
    const int as[3] = {a.Red(), a.Green(), a.Blue()};
    const int bs[3] = {b.Red(), b.Green(), b.Blue()};
    for (int i = 0; i < 3; ++i) {
        const int d = bs[i] - as[i];
        const int offset = cs[i] - as[i];
        if (d == 0) {
            if (std::abs(offset) > kSlack) return false;
            continue;
        }
        double t1 = (offset - kSlack) / static_cast<double>(d);
        double t2 = (offset + kSlack) / static_cast<double>(d);
        if (t1 > t2) std::swap(t1, t2);
        low = std::max(low, t1);
        high = std::min(high, t2);
        if (low > high) return false;
    }
    return true;
}

bool OnLinearSegment(Colour colour, Colour a, Colour b);

// On the line from a to b in sRGB values or in light: a blend of the two.
bool Blend(Colour colour, Colour a, Colour b) { return OnSegment(colour, a, b) || OnLinearSegment(colour, a, b); }

// The light of a channel's share c, from 0 to 1, by the sRGB curve.
double LightOf(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// A channel value as light, from a table.
double Linear(int value) {
    static const auto table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) t[v] = LightOf(v / 255.0);
        return t;
    }();
    return table[value];
}

// The channel value whose light is nearest: by the light halfway between
// each two values, found by halving rather than by a power.
int FromLinear(double light) {
    static const auto bounds = [] {
        std::array<double, 255> b{};
        for (int v = 0; v < 255; ++v) b[v] = LightOf((v + 0.5) / 255.0);
        return b;
    }();
    return static_cast<int>(std::upper_bound(bounds.begin(), bounds.end(), light) - bounds.begin());
}

// Whether `colour` is a blend of a and b made in linear light, as programs
// that blend light rather than sRGB values (GIMP 2.10) smooth an edge: the
// mix of the two nearest it, taken back to sRGB, is within kSlack of it.
bool OnLinearSegment(Colour colour, Colour a, Colour b) {
    const int cs[3] = {colour.Red(), colour.Green(), colour.Blue()};
    const int as[3] = {a.Red(), a.Green(), a.Blue()};
    const int bs[3] = {b.Red(), b.Green(), b.Blue()};
    double dot = 0, length = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = Linear(bs[i]) - Linear(as[i]);
        dot += d * (Linear(cs[i]) - Linear(as[i]));
        length += d * d;
    }
    if (length == 0) return false;
    const double t = std::clamp(dot / length, 0.0, 1.0);
    for (int i = 0; i < 3; ++i)
        if (std::abs(FromLinear(Linear(as[i]) + t * (Linear(bs[i]) - Linear(as[i]))) - cs[i]) > kSlack) return false;
    return true;
}

// On the line and clear of both ends: a colour next to one end alone may be
// a slip of the hand or a near miss.
bool StrictlyBetween(Colour colour, Colour a, Colour b) {
    return !WithinSlack(colour, a) && !WithinSlack(colour, b) && Blend(colour, a, b);
}

// The squared distance from `colour` to the line through a and b.
double SquaredDistanceToLine(Colour colour, Colour a, Colour b) {
    const double d[3] = {double(b.Red() - a.Red()), double(b.Green() - a.Green()), double(b.Blue() - a.Blue())};
    const double c[3] = {double(colour.Red() - a.Red()), double(colour.Green() - a.Green()),
                         double(colour.Blue() - a.Blue())};
    const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double t = (c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) / length;
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += (c[i] - t * d[i]) * (c[i] - t * d[i]);
    return sum;
}

static_assert(
    [] {
        for (std::size_t slot = 0; slot < kWrongMark; ++slot)
            if (PaletteColour(slot) == PaletteColour(kWrongMark)) return true;
        return false;
    }(),
    "the mark is a repeated colour, so no lookup gives its slot");

bool IsWrong(std::int16_t slot) { return slot < 0; }
bool IsWrong(std::uint8_t slot) { return slot == kWrongMark; }

// Whether some other wrong pixel touching (x, rows[centre]) lies on the line
// between the pair too, and one of the two clear of its ends.
template <typename Row>
bool PatternAround(std::span<const Row> rows, int centre, int width, int x, Colour a, Colour b, bool clearOfEnds) {
    const int firstRow = std::max(0, centre - 1);
    const int lastRow = std::min(static_cast<int>(rows.size()) - 1, centre + 1);
    for (int j = firstRow; j <= lastRow; ++j)
        for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
            if ((j == centre && nx == x) || !IsWrong(rows[j].slots[nx])) continue;
            const Colour neighbour = rows[j].colours[nx];
            if (clearOfEnds ? Blend(neighbour, a, b) : StrictlyBetween(neighbour, a, b)) return true;
        }
    return false;
}

template <typename Row>
std::optional<SlotPair> Smoothed(std::span<const Row> rows, int centre, int width, int x, std::vector<int>& scratch) {
    constexpr int reach = kSmoothingReachPixels;
    scratch.clear();
    // A blend alone is no pattern: most wrong pixels of a picture of noise or
    // slips have no wrong neighbour, and cost no more than this look.
    bool wrongNeighbour = false;
    for (int j = std::max(0, centre - 1);
         j <= std::min(static_cast<int>(rows.size()) - 1, centre + 1) && !wrongNeighbour; ++j)
        for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx)
            if ((j != centre || nx != x) && IsWrong(rows[j].slots[nx])) {
                wrongNeighbour = true;
                break;
            }
    if (!wrongNeighbour) return std::nullopt;
    // Smoothing blends where two colours meet: among many, as in a picture
    // of noise, no pair is told apart, and the pairs would cost without end.
    // So the look ends at the first slot too many.
    const int firstRow = std::max(0, centre - reach);
    const int lastRow = std::min(static_cast<int>(rows.size()) - 1, centre + reach);
    for (int j = firstRow; j <= lastRow; ++j)
        for (int nx = std::max(0, x - reach); nx <= std::min(width - 1, x + reach); ++nx) {
            const auto slot = rows[j].slots[nx];
            if (IsWrong(slot) || std::find(scratch.begin(), scratch.end(), slot) != scratch.end()) continue;
            if (scratch.size() == kMostSlotsAround) {
                scratch.clear();  // no look either: what the caller counts
                return std::nullopt;
            }
            scratch.push_back(slot);
        }
    if (scratch.size() < 2) return std::nullopt;
    const Colour colour = rows[centre].colours[x];
    const int c[3] = {colour.Red(), colour.Green(), colour.Blue()};
    // Most pairs cannot hold the colour in their box (within kSlack of the
    // lower and the higher of each channel): six bits per slot, for each
    // channel whether it reaches down and up to the colour, rule those out
    // with an or before the line is worked out.
    constexpr unsigned kBothWays = 0x3F;
    constexpr int kWindow = (2 * kSmoothingReachPixels + 1) * (2 * kSmoothingReachPixels + 1);
    unsigned reachBits[kWindow];  // no more distinct slots than pixels around
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        const Colour slot = PaletteColour(scratch[i]);
        const int s[3] = {slot.Red(), slot.Green(), slot.Blue()};
        unsigned bits = 0;
        for (int k = 0; k < 3; ++k)
            bits |= unsigned{s[k] <= c[k] + kSlack} << (2 * k) | unsigned{s[k] >= c[k] - kSlack} << (2 * k + 1);
        reachBits[i] = bits;
    }
    std::optional<SlotPair> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < scratch.size(); ++i)
        for (std::size_t k = i + 1; k < scratch.size(); ++k) {
            if ((reachBits[i] | reachBits[k]) != kBothWays) continue;
            const Colour a = PaletteColour(scratch[i]);
            const Colour b = PaletteColour(scratch[k]);
            if (!Blend(colour, a, b)) continue;
            const double distance = SquaredDistanceToLine(colour, a, b);
            if (distance >= bestDistance) continue;
            const bool clearOfEnds = !WithinSlack(colour, a) && !WithinSlack(colour, b);
            if (!PatternAround(rows, centre, width, x, a, b, clearOfEnds)) continue;
            bestDistance = distance;
            best = SlotPair{std::min(scratch[i], scratch[k]), std::max(scratch[i], scratch[k])};
        }
    return best;
}

}  // namespace

std::optional<SlotPair> SmoothedBetween(std::span<const SlottedRow> rows, int centre, int width, int x,
                                        std::vector<int>& scratch) {
    return Smoothed(rows, centre, width, x, scratch);
}

std::optional<SlotPair> SmoothedBetween(std::span<const MarkedRow> rows, int centre, int width, int x,
                                        std::vector<int>& scratch) {
    return Smoothed(rows, centre, width, x, scratch);
}

int NearerOf(Colour colour, SlotPair pair) {
    return SquaredDistance(colour, PaletteColour(pair.second)) < SquaredDistance(colour, PaletteColour(pair.first))
               ? pair.second
               : pair.first;
}

}  // namespace tintwell
