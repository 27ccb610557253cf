#pragma once

#include <string>
#include <string_view>

#include "tools/cli/set_calculation.h"

namespace trivane::cli {

/// A standalone SVG document: the three phasors as they went to the engine
/// and, beside them, the zero-, positive- and negative-sequence sets, each as
/// its three phase phasors, all to one scale. Phases keep their customary
/// colours and also differ in dash pattern and arrowhead, so that the diagram
/// still reads when printed in grey. Numbers carry `decimals` places.
std::string phasorDiagramSvg(const PreparedSet& set, Reference reference,
                             const SequenceComponents& components, int decimals);

/// `text` with the five XML special characters replaced by entities.
std::string escapeXml(std::string_view text);

}  // namespace trivane::cli
