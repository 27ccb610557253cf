// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/run.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

#include "formats/phasor_diagram.h"
#include "tools/cli/input.h"
#include "tools/cli/jobs.h"
#include "tools/cli/streams.h"

namespace trivane::cli {

// One set and the rows of a batch both come through here, so the same input gets the same order
// either way. With phase A as the reference the phasors pass unchanged; otherwise orderLikeWindow
// decides which comes first.
OrderedPhasors prepare(const std::array<Phasor, 3>& phases, ReportReference reference) {
    if (reference == ReportReference::PhaseA) {
        return {phases};
    }
    const auto& [a, b, c] = phases;
    return orderLikeWindow(a, b, c);
}

// Takes the phasors in the order prepare left them. An ArithmeticFault goes on to the caller:
// runSingle ends with it, while a batch reports the line and continues.
SetFigures calculate(const OrderedPhasors& set, const DecompositionRules& rules) {
    const auto& [first, second, third] = set.phasors;
    return figuresOf(first, second, third, rules);
}

namespace {

// The leading column goes last, after those the caller passes; whoever builds a row must add the
// letter last and under the same condition.
RowLayout rowLayoutOf(const RunOptions& options, std::vector<LeadingColumn> leading) {
    if (options.reference == ReportReference::LikeWindow) {
        leading.push_back({"leading", false});
    }
    return {options.decimals, std::move(leading), options.rules.rotation,
            referenceCaption(options.reference)};
}

}  // namespace

// Calculates before it writes anything, so a set that fails leaves neither a diagram nor a report.
// The diagram comes next, and a StreamError from it skips the report.
ExitCode runSingle(const std::array<Phasor, 3>& phases, const std::string& svgPath,
                   const RunOptions& options, std::FILE* output, std::FILE* errors) {
    const OrderedPhasors set = prepare(phases, options.reference);
    SetFigures figures;
    try {
        figures = calculate(set, options.rules);
    } catch (const ArithmeticFault& fault) {
        std::fprintf(errors, "trivane-cli: calculation failed: %s\n", fault.what());
        return ExitCode::SetsFailed;
    }
    const RowLayout layout = rowLayoutOf(options, {});
    try {
        if (!svgPath.empty()) {
            const DiagramReference reference = options.reference == ReportReference::PhaseA
                                                   ? DiagramReference::PhaseA
                                                   : DiagramReference::Leading;
            writeFile(svgPath,
                      phasorDiagramSvg({set.phasors, set.phases, figures.components, reference,
                                        options.decimals, options.rules.rotation}));
        }
        BufferedOutput out(output);
        if (options.format == RowFormat::Text) {
            out.text() = describeSet(inputsHeading(set, options.reference, options.rules.rotation),
                                     set, layout, figures, options.rules.snapLimit);
        } else {
            const auto writer = makeRowWriter(options.format, layout);
            writer->appendHeader(out.text());
            const char letter = letterOf(set.leading());
            // The view points at letter, which must live until appendRow returns. The span is one
            // long or empty, to match the column that rowLayoutOf adds only for LikeWindow.
            const std::string_view leading[] = {std::string_view(&letter, 1)};
            const bool saysWhichLeads = options.reference == ReportReference::LikeWindow;
            writer->appendRow(out.text(), std::span(leading, saysWhichLeads ? 1 : 0), figures);
        }
        out.finish();
    } catch (const StreamError& error) {
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Io;
    }
    return ExitCode::Ok;
}

namespace {

// Lines on their way through a worker: the input text, then the rows and
// the messages about bad lines, each message placed between the rows it
// came between.
struct Chunk {
    // Keeps offsets instead of views, since text grows with each added line and may move its
    // characters.
    struct Entry {
        std::size_t offset;
        std::size_t length;
        std::uint64_t line;
        InputLine::Problem problem;
        std::uint64_t lines;
    };
    // outOffset is the size of out when the problem was found, which is where BatchOutput::write
    // cuts the rows to put the message in.
    struct Message {
        std::size_t outOffset;
        std::uint64_t line;
        std::uint64_t lines;
        std::string text;
    };

    std::string text;
    std::vector<Entry> entries;
    std::string out;
    std::vector<Message> messages;
    std::uint64_t setLines = 0;  ///< physical lines of the inputs that gave a row

    /// Empty again, its buffers kept for the next lines.
    void clear() {
        text.clear();
        entries.clear();
        out.clear();
        messages.clear();
        setLines = 0;
    }

    // The entry is recorded before the text grows, since its offset is the old size. If 40 bytes
    // are held, a line of 25 gets offset 40 and length 25; nothing separates the lines, so the
    // entries alone tell them apart.
    void add(const InputLine& input) {
        entries.push_back(
            {text.size(), input.text.size(), input.number, input.problem, input.lines});
        text += input.text;
    }
};

// Compared after a line is added, so a chunk can exceed this by part of its last line.
constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;

// What turns the lines of a chunk into rows; shared by every worker, and
// touched by none of them.
class ChunkProcessor {
public:
    // writer_ is built from parser_.layout(), as the parameter has been moved from by then;
    // parser_ must therefore stay declared before writer_.
    ChunkProcessor(RowParser parser, const RunOptions& options, RowFormat format)
        : parser_(std::move(parser)),
          reference_(options.reference),
          rules_(options.rules),
          writer_(makeRowWriter(format, rowLayoutOf(options, leadingColumns(parser_.layout())))) {}

    const RowWriter& writer() const { return *writer_; }

    // Runs on several workers at once, so the scratch objects are local and only the given chunk
    // is changed. An entry ends in a row, a message or, when skipped, nothing. An exception not
    // caught here reaches the reading thread through the future.
    void process(Chunk& chunk) const {
        FieldSplitter splitter;
        BatchLine line;
        std::vector<std::string_view> leading;
        char number[24];
        chunk.out.reserve(chunk.entries.size() * 200);
        for (const Chunk::Entry& entry : chunk.entries) {
            const auto report = [&](std::string text) {
                chunk.messages.push_back(
                    {chunk.out.size(), entry.line, entry.lines, std::move(text)});
            };
            if (entry.problem == InputLine::Problem::TooLong) {
                report("longer than " + std::to_string(LineReader::kMaxLineLength) + " bytes");
                continue;
            }
            if (entry.problem == InputLine::Problem::UnclosedQuote) {
                report("a quoted field is not closed");
                continue;
            }
            parser_.parse(std::string_view(chunk.text).substr(entry.offset, entry.length), splitter,
                          line);
            // Gives neither row nor message, and so does not enter the totals of the batch
            // summary.
            if (line.kind == BatchLine::Kind::Skipped) {
                continue;
            }
            if (line.kind == BatchLine::Kind::Bad) {
                report(std::move(line.problem));
                continue;
            }
            const OrderedPhasors set = prepare(line.phases, reference_);
            SetFigures figures;
            try {
                figures = calculate(set, rules_);
            } catch (const ArithmeticFault& fault) {
                report(std::string("calculation failed: ") + fault.what());
                continue;
            }
            // Filled in the order of the layout: line number, kept fields, then the letter. The
            // first view points into number, which the next turn overwrites, so the row must be
            // written within this one.
            leading.clear();
            leading.emplace_back(
                number,
                static_cast<std::size_t>(
                    std::to_chars(number, number + sizeof number, entry.line).ptr - number));
            leading.insert(leading.end(), line.kept.begin(), line.kept.end());
            if (reference_ == ReportReference::LikeWindow) {
                leading.push_back(kLetters.substr(static_cast<std::size_t>(set.leading()), 1));
            }
            writer_->appendRow(chunk.out, leading, figures);
            // Counted in physical lines, as the bad ones are: a row whose quoted field spans 3
            // lines adds 3.
            chunk.setLines += entry.lines;
        }
    }

private:
    static constexpr std::string_view kLetters = "ABC";

    static std::vector<LeadingColumn> leadingColumns(const BatchLayout& layout) {
        std::vector<LeadingColumn> columns{{"line", true}};
        for (const std::string& name : layout.keptNames) {
            // A carried field never hides a result under its own name.
            const bool taken =
                name == "line" || name == "leading" || name == "rotation" ||
                std::find(kResultKeys.begin(), kResultKeys.end(), name) != kResultKeys.end();
            // A kept field named line comes out as input_line; a name that is not taken passes
            // unchanged.
            columns.push_back({taken ? "input_" + name : name, false});
        }
        return columns;
    }

    RowParser parser_;
    ReportReference reference_;
    DecompositionRules rules_;
    std::unique_ptr<RowWriter> writer_;
};

// The sequential end of the batch: rows and messages in input order, the
// messages counted, and stdout flushed before each message so that a reader
// of both streams sees them in their order.
class BatchOutput {
public:
    BatchOutput(std::FILE* output, std::FILE* errors) : out_(output), errors_(errors) {}

    BufferedOutput& rows() { return out_; }

    // Cuts the rows at each message. With 300 bytes of rows and two messages at 120, it writes
    // bytes 0 to 119, both messages, then bytes 120 to 299. The offsets must not decrease; process
    // sees to that by going through the entries in order.
    void write(const Chunk& chunk) {
        std::size_t written = 0;
        for (const Chunk::Message& message : chunk.messages) {
            out_.append(std::string_view(chunk.out).substr(written, message.outOffset - written));
            written = message.outOffset;
            name(message.line, message.lines, message.text);
            // Raised after the call to name, which looks at the number of earlier bad inputs: with
            // a limit of 2, the first two are printed and the third is only counted.
            ++bad_;
            badLines_ += message.lines;
        }
        out_.append(std::string_view(chunk.out).substr(written));
        setLines_ += chunk.setLines;
    }

    /// A message that is not about a bad line; about the input that spans
    /// `lines` physical lines from `line` on.
    void note(std::uint64_t line, std::string_view text, std::uint64_t lines = 1) {
        out_.finish();
        if (lines > 1) {
            // A quoted field that spans lines: which lines it took in.
            std::fprintf(errors_, "lines %llu\u2013%llu: %.*s\n",
                         static_cast<unsigned long long>(line),
                         static_cast<unsigned long long>(line + lines - 1),
                         static_cast<int>(text.size()), text.data());
            return;
        }
        std::fprintf(errors_, "line %llu: %.*s\n", static_cast<unsigned long long>(line),
                     static_cast<int>(text.size()), text.data());
    }

    // The summary leaves out the header and lines that gave neither row nor message. One bad input
    // of 3 lines among 5 one-line rows gives 3 of 8.
    void finish() {
        out_.finish();
        if (bad_ > 0) {
            std::fprintf(errors_, "%llu of %llu lines skipped\n",
                         static_cast<unsigned long long>(badLines_),
                         static_cast<unsigned long long>(badLines_) + setLines_);
        }
    }

    bool anyBad() const { return bad_ > 0; }

private:
    void name(std::uint64_t line, std::uint64_t lines, std::string_view text) {
        if (bad_ < kNamedBadLines) {
            note(line, text, lines);
        }
    }

    BufferedOutput out_;
    std::FILE* errors_;
    std::uint64_t bad_ = 0;  ///< inputs named or counted as bad
    std::uint64_t badLines_ = 0;
    std::uint64_t setLines_ = 0;
};

// A line kept whole until the layout is known.
struct HeldLine {
    std::string text;
    std::uint64_t number;
    InputLine::Problem problem;
    std::uint64_t lines;

    InputLine view() const { return {text, number, problem, lines}; }
};

// Reads on one thread, calculates on the pool and writes on the reading thread again. Lines wait
// in held_ until the layout is known, then pass through chunk_ and underWay_, whose front is the
// oldest chunk, so the output keeps the input order.
class BatchRun {
public:
    BatchRun(std::FILE* input, const RunOptions& options, std::FILE* output, std::FILE* errors)
        : options_(options),
          reader_(input),
          output_(output, errors),
          pool_(options.jobs == 0 ? defaultJobCount() : options.jobs),
          flushEveryRow_(::isatty(fileno(output)) != 0) {}

    ExitCode run() {
        InputLine input;
        for (;;) {
            const LineReader::Status status = reader_.next(input);
            if (status == LineReader::Status::End) {
                break;
            }
            if (status == LineReader::Status::WouldWait) {
                // Nothing more for now: whoever reads the output sees all
                // that is done before the program waits.
                catchUp();
                reader_.wait();
                continue;
            }
            take(input);
            // A terminal sees each row at once, at the price of a chunk for every line.
            if (flushEveryRow_) {
                catchUp();
            }
        }
        // The input ended with at most one content line and no number found in it; the layout is
        // settled now, so that even empty input gets its header.
        if (!processor_) {
            decideLayout();
        }
        catchUp();
        output_.finish();
        return output_.anyBad() ? ExitCode::SetsFailed : ExitCode::Ok;
    }

private:
    // Holds lines until the layout can be settled: by the first content line if it contains a
    // number, otherwise by the second. Blank lines and those with a reading problem settle nothing
    // but are held too, to keep their place.
    void take(const InputLine& input) {
        if (processor_) {
            add(input);
            return;
        }
        held_.push_back({std::string(input.text), input.number, input.problem, input.lines});
        if (input.problem != InputLine::Problem::None || !hasContent(input.text)) {
            return;
        }
        contentHeld_.push_back(held_.size() - 1);
        if (contentHeld_.size() == 2) {
            decideLayout();
            return;
        }
        const char delimiter = options_.batch.delimiter.value_or(detectDelimiter(input.text));
        if (holdsANumber(input.text, delimiter, options_.batch.decimalComma)) {
            decideLayout();
        }
    }

    // Runs once; from then on processor_ is set and lines bypass held_. A LayoutError leaves
    // through run and ends in runBatch as ExitCode::Usage.
    void decideLayout() {
        LayoutDecision decision;
        // Without a content line the kept names come straight from the options, so the layout
        // still has its columns.
        if (contentHeld_.empty()) {
            decision.layout.keptNames = options_.batch.keep;
        } else {
            std::optional<std::string_view> second;
            if (contentHeld_.size() > 1) {
                second = held_[contentHeld_[1]].text;
            }
            // The qualified name is needed, since the member function hides the free one.
            decision =
                trivane::cli::decideLayout(options_.batch, held_[contentHeld_[0]].text, second);
        }
        processor_.emplace(RowParser(decision.layout), options_, options_.format);
        processor_->writer().appendHeader(output_.rows().text());
        for (std::size_t i = 0; i < held_.size(); ++i) {
            // firstIsHeader is tested first because contentHeld_ may be empty. catchUp then sends
            // out messages about lines held before the header, so the note takes its place after
            // them.
            if (decision.firstIsHeader && i == contentHeld_[0]) {
                catchUp();
                output_.note(held_[i].number, "header skipped");
                continue;
            }
            add(held_[i].view());
        }
        held_.clear();
        contentHeld_.clear();
    }

    void add(const InputLine& input) {
        chunk_.add(input);
        if (chunk_.text.size() >= kChunkBytes) {
            dispatch();
        }
    }

    // Hands the chunk being filled to a worker; when enough are under way,
    // writes the oldest first.
    void dispatch() {
        if (chunk_.entries.empty()) {
            return;
        }
        auto chunk = spareChunk();
        std::swap(*chunk, chunk_);
        // The heap object stays put when its unique_ptr moves into underWay_, so the worker's
        // pointer remains valid.
        Chunk* const work = chunk.get();
        const ChunkProcessor* const processor = &*processor_;
        std::future<void> done = pool_.submit([processor, work] { processor->process(*work); });
        underWay_.push_back({std::move(chunk), std::move(done)});
        // Bounds the chunks in memory: with 4 threads, the ninth under way makes the reader wait
        // for the oldest.
        while (underWay_.size() > 2 * static_cast<std::size_t>(pool_.threads())) {
            writeOldest();
        }
    }

    void writeOldest() {
        UnderWay oldest = std::move(underWay_.front());
        underWay_.pop_front();
        // Waits for the worker and rethrows what it threw; until this returns, the chunk still
        // belongs to the worker.
        oldest.done.get();
        output_.write(*oldest.chunk);
        oldest.chunk->clear();
        spares_.push_back(std::move(oldest.chunk));
    }

    // Chunks are used again rather than freed: fresh buffers of this size
    // come from the system page by page, and faulting them in cost more than
    // a tenth of the whole run.
    std::unique_ptr<Chunk> spareChunk() {
        if (spares_.empty()) {
            return std::make_unique<Chunk>();
        }
        std::unique_ptr<Chunk> spare = std::move(spares_.back());
        spares_.pop_back();
        return spare;
    }

    // Everything read so far, written and flushed.
    void catchUp() {
        if (!processor_) {
            return;
        }
        dispatch();
        while (!underWay_.empty()) {
            writeOldest();
        }
        output_.rows().finish();
    }

    struct UnderWay {
        std::unique_ptr<Chunk> chunk;
        std::future<void> done;
    };

    // Only a reference, so the caller's options must outlive the run.
    const RunOptions& options_;
    LineReader reader_;
    BatchOutput output_;
    std::vector<HeldLine> held_;
    // Positions in held_ of the lines with content, at most two, as the second settles the layout.
    std::vector<std::size_t> contentHeld_;
    // Empty until the layout is settled, which is how take and catchUp tell the two stages apart.
    std::optional<ChunkProcessor> processor_;
    Chunk chunk_;
    std::deque<UnderWay> underWay_;
    std::vector<std::unique_ptr<Chunk>> spares_;
    // Declared last, so that its threads are joined before what they use goes.
    WorkerPool pool_;
    bool flushEveryRow_;
};

}  // namespace

ExitCode runBatch(std::FILE* input, const RunOptions& options, std::FILE* output,
                  std::FILE* errors) {
    try {
        BatchRun run(input, options, output, errors);
        return run.run();
    } catch (const StreamError& error) {
        // The BatchRun is already destroyed here and its workers joined; flushing puts the rows
        // already handed to output ahead of the message.
        std::fflush(output);
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Io;
    } catch (const LayoutError& error) {
        std::fflush(output);
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Usage;
    }
}

}  // namespace trivane::cli
