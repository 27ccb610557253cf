// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/zones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace trivane::analysis {
namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

bool positive(double value) {
    return value > 0.0 && std::isfinite(value);
}

std::string_view loopsName(ZoneLoops loops) {
    switch (loops) {
        case ZoneLoops::Ground:
            return "ground";
        case ZoneLoops::Phase:
            return "phase";
        case ZoneLoops::Both:
            break;
    }
    return "both";
}

bool overlap(ZoneLoops a, ZoneLoops b) {
    return a == ZoneLoops::Both || b == ZoneLoops::Both || a == b;
}

void check(const ZoneCharacteristic& c) {
    const std::string where = "zone " + c.zone + " (" + std::string(loopsName(c.loops)) + "): ";
    const auto angleWithin = [&](double degrees, double low, double high, const char* what) {
        if (!(degrees > low && degrees < high)) {
            throw ZoneError(where + "the " + what + " must lie between " +
                            std::to_string(static_cast<int>(low)) + " and " +
                            std::to_string(static_cast<int>(high)) + " degrees");
        }
    };
    if (c.zone.empty()) {
        throw ZoneError("a zone needs a name");
    }
    if (const auto* mho = std::get_if<MhoShape>(&c.shape)) {
        if (!positive(mho->reach)) {
            throw ZoneError(where + "the reach must be a positive number of ohms");
        }
        if (!(mho->offset >= 0.0 && std::isfinite(mho->offset))) {
            throw ZoneError(where + "the offset must be 0 or a positive number of ohms");
        }
        angleWithin(mho->angleDegrees, 0.0, 180.0, "characteristic angle");
        return;
    }
    const auto& quad = std::get<QuadrilateralShape>(c.shape);
    if (!positive(quad.reactiveReach)) {
        throw ZoneError(where + "the reactive reach must be a positive number of ohms");
    }
    if (!positive(quad.resistiveReach)) {
        throw ZoneError(where + "the resistive reach must be a positive number of ohms");
    }
    angleWithin(quad.lineAngleDegrees, 0.0, 180.0, "line angle");
    angleWithin(quad.tiltDegrees, -90.0, 90.0, "tilt");
}

}  // namespace

bool ZoneCharacteristic::appliesTo(Loop loop) const {
    return loops == ZoneLoops::Both || (loops == ZoneLoops::Ground) == isGroundLoop(loop);
}

namespace {

// One side of a line in the R-X plane: a·R + b·X + c ≥ 0.
struct HalfPlane {
    double a, b, c;
    double at(std::complex<double> z) const { return a * z.real() + b * z.imag() + c; }
};

// The quadrilateral's four edges: below the reactance line, within the two
// blinders, above the directional line.
std::array<HalfPlane, 4> edgesOf(const QuadrilateralShape& quad) {
    const double tilt = std::tan(radians(quad.tiltDegrees));
    // R − X·cot(line angle): how far right of the line through the origin.
    const double slope = 1.0 / std::tan(radians(quad.lineAngleDegrees));
    const double down = radians(kDirectionalDegrees);
    return {{{tilt, -1.0, quad.reactiveReach},
             {-1.0, slope, quad.resistiveReach},
             {1.0, -slope, quad.resistiveReach},
             {std::sin(down), std::cos(down), 0.0}}};
}

}  // namespace

std::vector<std::complex<double>> outlineOf(const QuadrilateralShape& shape) {
    // A square far larger than the zone, cut down by each edge in turn.
    const double size = 10.0 * (shape.reactiveReach + shape.resistiveReach);
    std::vector<std::complex<double>> corners{
        {-size, -size}, {size, -size}, {size, size}, {-size, size}};
    for (const HalfPlane& edge : edgesOf(shape)) {
        std::vector<std::complex<double>> kept;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const std::complex<double> from = corners[i];
            const std::complex<double> to = corners[(i + 1) % corners.size()];
            const double f = edge.at(from);
            const double t = edge.at(to);
            if (f >= 0.0) {
                kept.push_back(from);
            }
            if ((f >= 0.0) != (t >= 0.0)) {
                kept.push_back(from + (to - from) * (f / (f - t)));
            }
        }
        corners = std::move(kept);
    }
    return corners;
}

ZoneRegion::ZoneRegion(const ZoneCharacteristic& characteristic) {
    if (const auto* mho = std::get_if<MhoShape>(&characteristic.shape)) {
        centre_ = 0.5 * (mho->reach - mho->offset) * std::polar(1.0, radians(mho->angleDegrees));
        radius_ = 0.5 * (mho->reach + mho->offset);
        return;
    }
    circle_ = false;
    const auto edges = edgesOf(std::get<QuadrilateralShape>(characteristic.shape));
    for (std::size_t i = 0; i < edges.size(); ++i) {
        edges_[i] = {edges[i].a, edges[i].b, edges[i].c};
    }
}

bool ZoneRegion::contains(std::complex<double> z) const {
    if (circle_) {
        return std::norm(z - centre_) <= radius_ * radius_;
    }
    return std::all_of(edges_.begin(), edges_.end(),
                       [z](const Edge& e) { return e.a * z.real() + e.b * z.imag() + e.c >= 0.0; });
}

bool ZoneCharacteristic::contains(std::complex<double> z) const {
    return ZoneRegion(*this).contains(z);
}

ZoneSettings::ZoneSettings(std::vector<ZoneCharacteristic> characteristics)
    : characteristics_(std::move(characteristics)) {
    for (std::size_t i = 0; i < characteristics_.size(); ++i) {
        const ZoneCharacteristic& c = characteristics_[i];
        check(c);
        for (std::size_t j = 0; j < i; ++j) {
            const ZoneCharacteristic& earlier = characteristics_[j];
            if (earlier.zone == c.zone && overlap(earlier.loops, c.loops)) {
                throw ZoneError("zone " + c.zone + " has two characteristics for its " +
                                std::string(c.loops == ZoneLoops::Both ? loopsName(earlier.loops)
                                                                       : loopsName(c.loops)) +
                                " loops");
            }
        }
        if (std::find(zones_.begin(), zones_.end(), c.zone) == zones_.end()) {
            zones_.push_back(c.zone);
        }
        regions_.emplace_back(c);
        zoneIndices_.push_back(static_cast<std::size_t>(
            std::find(zones_.begin(), zones_.end(), c.zone) - zones_.begin()));
    }
    if (zones_.size() > kMostZones) {
        throw ZoneError(std::to_string(zones_.size()) + " zones: a relay's settings hold at most " +
                        std::to_string(kMostZones));
    }
}

ZoneTimer::ZoneTimer(const ZoneSettings& settings, std::size_t sources)
    : settings_(settings),
      sources_(sources),
      tracks_(sources * kLoops.size() * settings.zones().size()) {}

std::size_t ZoneTimer::trackOf(std::size_t source, std::size_t loop, std::size_t zone) const {
    return (source * kLoops.size() + loop) * settings_.zones().size() + zone;
}

void ZoneTimer::take(const LoopWindow& window) {
    if (window.source >= sources_) {
        return;
    }
    const std::vector<ZoneCharacteristic>& characteristics = settings_.characteristics();
    for (std::size_t c = 0; c < characteristics.size(); ++c) {
        for (std::size_t l = 0; l < kLoops.size(); ++l) {
            if (!characteristics[c].appliesTo(kLoops[l])) {
                continue;
            }
            const auto& z = window.impedances[l];
            const bool inside = z && settings_.region(c).contains(*z);
            Track& track = tracks_[trackOf(window.source, l, settings_.zoneOf(c))];
            if (!track.entered) {
                if (inside) {
                    track.entered = window.seconds;
                }
            } else if (!track.left && !inside) {
                track.left = window.seconds;
            }
        }
    }
}

std::vector<ZoneEntry> ZoneTimer::entries() const {
    const std::vector<std::string>& zones = settings_.zones();
    std::vector<ZoneEntry> out;
    for (std::size_t s = 0; s < sources_; ++s) {
        for (std::size_t l = 0; l < kLoops.size(); ++l) {
            for (std::size_t z = 0; z < zones.size(); ++z) {
                const Track& track = tracks_[trackOf(s, l, z)];
                if (track.entered) {
                    out.push_back({s, kLoops[l], zones[z], *track.entered, track.left});
                }
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ZoneEntry& a, const ZoneEntry& b) {
        return a.enteredSeconds < b.enteredSeconds;
    });
    return out;
}

}  // namespace trivane::analysis
