// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "engine/phase_order.h"
#include "engine/sequence_components.h"
#include "engine/set_figures.h"
#include "formats/figure_list.h"
#include "formats/result_rows.h"

// The readable report of one set, as the command line's text output gives it
// and the page shows it, and the captions that say what its angles are
// measured from. The rows of every format are formats/result_rows'.

namespace trivane {

/// Which phase the components are referred to.
enum class ReportReference {
    PhaseA,      ///< phase A as given, as textbooks do
    LikeWindow,  ///< angles folded and the phase nearest 0° leading, as the window does
};

/// The caption of `reference` for RowLayout.
std::string referenceCaption(ReportReference reference);

/// A readable report of one set under `inputsHeading`: the inputs as they went to the engine, the
/// components in an aligned table, and the unbalance figures with their units.
/// A component that the snap limit set to zero is marked; a ratio that is
/// empty reads `noRatio`.
std::string describeSet(std::string_view inputsHeading, const OrderedPhasors& set,
                        const RowLayout& layout, const SetFigures& figures, double snapLimit,
                        std::string_view noRatio = kInvalidText);

/// The snap limit as a marked component's note gives it: "0.005", "1e-05"
/// written out as "0.00001".
std::string snapLimitText(double snapLimit);

/// The heading of describeSet for a set given on the command line or in a
/// batch: which phase is the reference, and the rotation.
std::string inputsHeading(const OrderedPhasors& set, ReportReference reference,
                          PhaseRotation rotation);

}  // namespace trivane
