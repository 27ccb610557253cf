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
#include "formats/result_fields.h"
#include "formats/result_rows.h"

// The results as the command line writes them: rows of CSV, JSON Lines or a
// text table, and the readable report of one set. Rows name their fields the
// same way whatever feeds them, so that batch rows and any other source of
// sets share one vocabulary.

namespace trivane::cli {

using OutputFormat = trivane::RowFormat;

/// Which phase the components are referred to.
enum class Reference {
    PhaseA,      ///< phase A as given, as textbooks do
    LikeWindow,  ///< angles folded and the phase nearest 0° leading, as the window does
};

using trivane::kResultKeys;
using trivane::SetFigures;

using trivane::LeadingColumn;
using trivane::makeRowWriter;
using trivane::rotationName;
using trivane::RowLayout;
using trivane::RowWriter;

/// The caption of `reference` for RowLayout.
std::string referenceCaption(Reference reference);

/// A readable report of one set under `inputsHeading`: the inputs as they went to the engine, the
/// components in an aligned table, and the unbalance figures with their units.
/// A component that the snap limit set to zero is marked; a ratio that is
/// empty reads `noRatio`.
std::string describeSet(std::string_view inputsHeading, const OrderedPhasors& set,
                        const RowLayout& layout, const SetFigures& figures, double snapLimit,
                        std::string_view noRatio = kInvalidCell);

/// The heading of describeSet for a set given on the command line or in a
/// batch: which phase is the reference, and the rotation.
std::string inputsHeading(const OrderedPhasors& set, Reference reference, PhaseRotation rotation);

}  // namespace trivane::cli
