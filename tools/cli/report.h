// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/phase_order.h"
#include "engine/sequence_components.h"

// The results as the command line writes them: rows of CSV, JSON Lines or a
// text table, and the readable report of one set. Rows name their fields the
// same way whatever feeds them, so that batch rows and any other source of
// sets share one vocabulary.

namespace trivane::cli {

enum class OutputFormat { Text, Csv, Json };

/// Which phase the components are referred to.
enum class Reference {
    PhaseA,      ///< phase A as given, as textbooks do
    LikeWindow,  ///< angles folded and the phase nearest 0° leading, as the window does
};

/// Every figure the reports show for one set.
struct SetFigures {
    SequenceComponents components;
    std::optional<double> lineVoltageUnbalance;   ///< NEMA LVUR, as a ratio
    std::optional<double> phaseVoltageUnbalance;  ///< IEEE PVUR, as a ratio
    Phasor threeI0;
    Phasor threeI2;
};

/// The names of the result fields, in row order (CSV columns, JSON members).
constexpr std::array<std::string_view, 16> kResultKeys = {
    "i0_magnitude",    "i0_angle_deg",  "i1_magnitude",      "i1_angle_deg",
    "i2_magnitude",    "i2_angle_deg",  "unbalance",         "unbalance_percent",
    "iec_vuf_percent", "i0_i1_percent", "nema_lvur_percent", "ieee_pvur_percent",
    "3i0_magnitude",   "3i0_angle_deg", "3i2_magnitude",     "3i2_angle_deg"};

/// A field written before the results: the input line, a carried input field,
/// the leading phase.
struct LeadingColumn {
    std::string name;
    bool numeric = false;  ///< written bare in JSON rather than as a string
};

/// What every row of one output holds besides the results.
struct RowLayout {
    int decimals = 2;
    std::vector<LeadingColumn> leading;
    PhaseRotation rotation = PhaseRotation::ABC;
    Reference reference = Reference::PhaseA;
};

/// "A-B-C" or "A-C-B".
std::string_view rotationName(PhaseRotation rotation);

/// Writes result rows one after another into a caller's buffer, in one of the
/// output formats, each number as the window shows it but with `decimals`
/// places, rounded once from its exact value, and always a "." as the point;
/// an empty ratio is "Invalid" (null in JSON). CSV and JSON rows end with the
/// rotation; the text table states it, and the reference, above its heading.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    /// What goes before the first row: a header line, or nothing.
    virtual void appendHeader(std::string& out) const = 0;
    /// One row; `leading` holds one text per leading column.
    virtual void appendRow(std::string& out, std::span<const std::string_view> leading,
                           const SetFigures& figures) const = 0;
};

std::unique_ptr<RowWriter> makeRowWriter(OutputFormat format, RowLayout layout);

/// A readable report of one set: the inputs as they went to the engine, the
/// components in an aligned table, and the unbalance figures with their units.
/// A component that the snap limit set to zero is marked.
std::string describeSet(const OrderedPhasors& set, const RowLayout& layout,
                        const SetFigures& figures, double snapLimit);

}  // namespace trivane::cli
