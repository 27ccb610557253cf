// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/run.h"

#include <cstdint>

#include "engine/phasor_diagram.h"
#include "tools/cli/input.h"
#include "tools/cli/streams.h"

namespace trivane::cli {
namespace {

SequenceComponents calculate(const OrderedPhasors& set) {
    const auto& [first, second, third] = set.phasors;
    return decompose(first, second, third);
}

void reportLine(std::FILE* errors, std::uint64_t line, const std::string& problem) {
    std::fprintf(errors, "line %llu: %s\n", static_cast<unsigned long long>(line), problem.c_str());
}

}  // namespace

OrderedPhasors prepare(const std::array<Phasor, 3>& phases, Reference reference) {
    if (reference == Reference::PhaseA) {
        return {phases};
    }
    const auto& [a, b, c] = phases;
    return orderLikeWindow(a, b, c);
}

ExitCode runSingle(const std::array<Phasor, 3>& phases, const std::string& svgPath,
                   const RunOptions& options, std::FILE* output, std::FILE* errors) {
    const OrderedPhasors set = prepare(phases, options.reference);
    SequenceComponents result;
    try {
        result = calculate(set);
    } catch (const ArithmeticFault& fault) {
        std::fprintf(errors, "trivane-cli: calculation failed: %s\n", fault.what());
        return ExitCode::SetsFailed;
    }
    try {
        if (!svgPath.empty()) {
            const DiagramReference reference = options.reference == Reference::PhaseA
                                                   ? DiagramReference::PhaseA
                                                   : DiagramReference::Leading;
            writeFile(svgPath, phasorDiagramSvg(
                                   {set.phasors, set.phases, result, reference, options.decimals}));
        }
        BufferedOutput out(output);
        if (options.format == OutputFormat::Text) {
            out.text() = describeSet(set, options.reference, result, options.decimals);
        } else {
            const auto writer = makeRowWriter(options.format, options.decimals, false);
            writer->appendHeader(out.text());
            writer->appendRow(out.text(), 0, result);
        }
        out.finish();
    } catch (const StreamError& error) {
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Io;
    }
    return ExitCode::Ok;
}

ExitCode runBatch(std::FILE* input, const RunOptions& options, std::FILE* output,
                  std::FILE* errors) {
    bool anyBad = false;
    try {
        LineReader reader(input);
        BatchLineParser parser;
        BufferedOutput out(output);
        const auto writer = makeRowWriter(options.format, options.decimals, true);
        writer->appendHeader(out.text());
        while (const auto line = reader.next()) {
            if (line->tooLong) {
                reportLine(errors, line->number,
                           "longer than " + std::to_string(LineReader::kMaxLineLength) + " bytes");
                anyBad = true;
                continue;
            }
            const BatchLine parsed = parser.parse(line->text);
            if (parsed.kind == BatchLine::Kind::Bad) {
                reportLine(errors, line->number, parsed.problem);
                anyBad = true;
                continue;
            }
            if (parsed.kind != BatchLine::Kind::Set) {
                continue;
            }
            try {
                writer->appendRow(out.text(), line->number,
                                  calculate(prepare(parsed.phases, options.reference)));
            } catch (const ArithmeticFault& fault) {
                reportLine(errors, line->number,
                           std::string("calculation failed: ") + fault.what());
                anyBad = true;
                continue;
            }
            out.writeIfFull();
        }
        out.finish();
    } catch (const StreamError& error) {
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Io;
    }
    return anyBad ? ExitCode::SetsFailed : ExitCode::Ok;
}

}  // namespace trivane::cli
