#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/sequence_components.h"

namespace trivane::cli {

/// What one line of a batch file holds.
struct BatchLine {
    enum class Kind {
        Skipped,  ///< blank, or a "#" comment
        Header,   ///< the first content line, none of whose fields is a number
        Set,      ///< six numbers: magA, angA, magB, angB, magC, angC
        Bad,      ///< anything else; `problem` says why
    };
    Kind kind = Kind::Skipped;
    std::array<Phasor, 3> phases{};
    std::string problem;
};

/// Classifies the lines of one batch file, in order (the header is only
/// recognised on the first line that has content).
class BatchLineParser {
public:
    static constexpr std::size_t kFieldCount = 6;

    BatchLine parse(std::string_view line);

private:
    bool seenContent_ = false;
};

}  // namespace trivane::cli
