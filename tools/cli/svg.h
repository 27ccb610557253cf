// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "engine/phase_order.h"
#include "engine/sequence_components.h"
#include "tools/cli/report.h"

namespace trivane::cli {

/// A standalone SVG document: the three phasors as they went to the engine
/// and, beside them, the zero-, positive- and negative-sequence sets, each as
/// its three phase phasors, all to one scale. Phases keep their customary
/// colours and also differ in dash pattern and arrowhead, so that the diagram
/// still reads when printed in grey. Numbers carry `decimals` places.
std::string phasorDiagramSvg(const OrderedPhasors& set, Reference reference,
                             const SequenceComponents& components, int decimals);

/// `text` with the five XML special characters replaced by entities.
std::string escapeXml(std::string_view text);

}  // namespace trivane::cli
