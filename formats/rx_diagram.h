// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/loop_impedance.h"
#include "analysis/loop_trajectories.h"
#include "analysis/zones.h"
#include "formats/drawing.h"
#include "recording/estimate_run.h"

// The R-X diagram of a distance relay's view of a fault: the line's
// impedance, the zones as the user set them, and each faulted loop's
// impedance window by window from before the fault to its clearing, one
// mark per window and the fault window's point labelled. R and X to one
// scale, so that a circle stays a circle and an angle reads true. Described
// in plain C++ (formats/drawing.h), so that the command line's file and the
// window's panel draw the same shapes.

namespace trivane {

/// One loop's way through the plane.
struct RxTrajectory {
    analysis::Loop loop = analysis::Loop::AG;
    std::string name;  ///< the legend's: "AG", or "AG, fault 2"
    /// Each window's impedance in time order; empty where the loop had none,
    /// which breaks the line.
    std::vector<std::optional<std::complex<double>>> points;
    std::vector<double> seconds;
    /// The fault window's point, labelled with its impedance and time.
    std::optional<std::size_t> labelled;
};

/// Where one loop stands at one moment, marked apart from the ways: the
/// window a cursor stands on, say.
struct RxMark {
    analysis::Loop loop = analysis::Loop::AG;
    std::string name;  ///< the legend's, for a loop that has no way drawn
    std::complex<double> at;
};

struct RxPicture {
    /// Either may be empty, for a window that shows them above the page:
    /// the page then gives them no room.
    std::string title;
    std::string subtitle;
    std::string unit = "\u03A9";  ///< of R and X: ohms, or the record's own units' ratio
    /// The whole line's positive-sequence impedance, if known.
    std::optional<std::complex<double>> line;
    std::vector<analysis::ZoneCharacteristic> zones;
    std::vector<RxTrajectory> trajectories;
    int decimals = 2;  ///< of the labels' numbers
    /// Written in place of the point in every number, as the numbers beside
    /// the diagram are.
    std::string decimalPoint = ".";
    std::string note;  ///< under the legend: how far apart the windows are
    std::vector<RxMark> marks;
    /// What the marks are, for the legend: "at the cursor, 0.1200 s".
    std::string marksName;
};

/// The part of the plane a plot shows, where its user zoomed or panned.
struct RxView {
    std::complex<double> centre;
    double span = 1.0;  ///< ohms across the square plot
};

/// The room the diagram is laid out in, in its own units (pixels).
struct RxRoom {
    double width = 720.0;
    /// 0: as tall as the square plot, its scale and its legend need.
    double height = 0.0;
    double textSize = 12.0;  ///< the legend's and the labels' size
    /// Empty: the part of the plane that holds the line, the zones and the
    /// labelled points, and the trajectories near them, to round ticks.
    std::optional<RxView> view;
};

/// Where the plane lies on the page.
struct RxFrame {
    Box plot;
    double left = 0.0;    ///< R at the plot's left edge
    double bottom = 0.0;  ///< X at its bottom edge
    double span = 1.0;    ///< ohms across it, in R and X alike
    double step = 1.0;    ///< between ticks

    Point at(std::complex<double> z) const;
    std::complex<double> planeAt(Point p) const;
    /// The part of the plane shown, as a view.
    RxView view() const;
};

/// The frame rxDiagram(picture, room) draws in.
RxFrame rxFrame(const RxPicture& picture, const RxRoom& room);

/// The diagram on a page the size of `room`, the legend under the plot. The
/// plot takes in the origin,
/// the line, the zones and the labelled points, and the rest of each
/// trajectory near them; a loop's way beyond that runs off the plot's edge,
/// as the note under the legend says.
Drawing rxDiagram(const RxPicture& picture, const RxRoom& room = {});

/// What the picture of a record's faults shows.
struct RxSettings {
    std::optional<std::complex<double>> line;  ///< the whole line's Z1
    std::vector<analysis::ZoneCharacteristic> zones;
    /// How the ground loops were compensated; empty: they were not.
    std::optional<analysis::GroundCompensation> compensation;
    int decimals = 2;
    std::string decimalPoint = ".";
    /// How far apart the trajectories' windows lie.
    double stepSeconds = 0.0;
};

/// The picture of `trajectories` (each fault's loops, of `summary`'s faults
/// and `sources`): titled with the record's groups and faults, the values'
/// side and the compensation in the subtitle, and each loop named by its
/// group and fault where the record has more than one.
RxPicture rxPictureOf(const std::vector<analysis::LoopTrajectory>& trajectories,
                      const analysis::EventSummary& summary,
                      const std::vector<analysis::LoopSource>& sources,
                      const recording::EstimateRun& analysis, const RxSettings& settings);

/// rxDiagram(picture) as a standalone SVG document.
std::string rxDiagramSvg(const RxPicture& picture);

}  // namespace trivane
