// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/api.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/status_events.h"
#include "comtrade/code_pages.h"
#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"
#include "engine/phase_order.h"
#include "engine/sequence_components.h"
#include "engine/set_figures.h"
#include "formats/event_summary_rows.h"
#include "formats/figure_list.h"
#include "formats/line_text.h"
#include "formats/pasted_phasors.h"
#include "formats/phasor_diagram.h"
#include "formats/phasor_text.h"
#include "formats/record_header.h"
#include "formats/result_fields.h"
#include "formats/set_report.h"
#include "formats/timeline_svg.h"
#include "formats/window_table.h"
#include "recording/estimate_run.h"
#include "recording/record_summary.h"

// Hands a piece of a table to the page as it is made; the bytes are a view
// into the module's memory, to be copied before the next call.
EM_JS(void, trivane_web_emit, (const char* data, std::size_t size, double progress), {
    if (Module["onChunk"]) {
        Module["onChunk"](HEAPU8.subarray(data, data + size), progress);
    }
});

namespace {

using namespace trivane;

// ---- options -------------------------------------------------------------

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// application/x-www-form-urlencoded, as URLSearchParams writes it.
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

class Options {
public:
    explicit Options(const char* text) {
        std::string_view rest = text != nullptr ? text : "";
        while (!rest.empty()) {
            const auto amp = rest.find('&');
            const std::string_view pair = rest.substr(0, amp);
            const auto equals = pair.find('=');
            values_[decoded(pair.substr(0, equals))] =
                equals == std::string_view::npos ? std::string() : decoded(pair.substr(equals + 1));
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        }
    }

    std::string text(const std::string& key, const std::string& fallback = {}) const {
        const auto found = values_.find(key);
        return found == values_.end() ? fallback : found->second;
    }

    std::optional<double> number(const std::string& key) const {
        const std::string value = text(key);
        if (value.empty()) {
            return std::nullopt;
        }
        double number = 0.0;
        const auto [end, error] =
            numberFromChars(value.data(), value.data() + value.size(), number);
        if (error != std::errc{} || end != value.data() + value.size()) {
            throw std::invalid_argument(key +
                                        ": not a number: " + comtrade::quoteForMessage(value));
        }
        return number;
    }

    int precision() const {
        const double places = number("precision").value_or(2.0);
        if (!(places >= 0 && places <= 15) || places != std::floor(places)) {
            throw std::invalid_argument("precision: a whole number from 0 to 15");
        }
        return static_cast<int>(places);
    }

    PhaseRotation rotation() const {
        return text("rotation") == "acb" ? PhaseRotation::ACB : PhaseRotation::ABC;
    }

    /// encoding=NAME: the code page of a record's text where it is not UTF-8.
    comtrade::TextOptions textOptions() const {
        comtrade::TextOptions options;
        if (const std::string name = text("encoding"); !name.empty()) {
            options.codePage = comtrade::codePageNamed(name);
            if (!options.codePage) {
                throw std::invalid_argument("encoding: " + comtrade::quoteForMessage(name) +
                                            " is none of " +
                                            std::string(comtrade::codePageNames()));
            }
        }
        return options;
    }

private:
    std::map<std::string, std::string> values_;
};

recording::EstimateSettings analysisSettings(const Options& options) {
    using comtrade::ValueBasis;
    using recording::PhasorFilter;
    using Kind = recording::WindowStep::Kind;
    recording::EstimateSettings settings;
    const std::string filter = options.text("filter", "full");
    settings.filter = filter == "half"     ? PhasorFilter::HalfCycle
                      : filter == "cosine" ? PhasorFilter::Cosine
                                           : PhasorFilter::FullCycle;
    const std::string step = options.text("step", "cycle");
    if (step == "half") {
        settings.step = {Kind::HalfCycle, 1};
    } else if (step == "sample") {
        settings.step = {Kind::Samples, 1};
    } else if (step != "cycle") {
        const std::optional<double> samples = options.number("step");
        if (!samples || *samples < 1 || *samples != std::floor(*samples) || *samples > 1e15) {
            throw std::invalid_argument("step: cycle, half, sample or a whole number of samples");
        }
        settings.step = {Kind::Samples, static_cast<std::uint64_t>(*samples)};
    }
    const std::string basis = options.text("basis", "recorded");
    settings.basis = basis == "primary"     ? ValueBasis::Primary
                     : basis == "secondary" ? ValueBasis::Secondary
                                            : ValueBasis::AsRecorded;
    settings.rotation = options.rotation();
    if (const std::string reference = options.text("reference"); !reference.empty()) {
        settings.reference = reference;
    }
    settings.frequencyHz = options.number("frequency");
    if (settings.frequencyHz && !(*settings.frequencyHz > 0)) {
        throw std::invalid_argument("frequency: a positive number of hertz");
    }
    settings.fromSeconds = options.number("from");
    settings.toSeconds = options.number("to");
    return settings;
}

// ---- results -------------------------------------------------------------

char* released(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.data(), text.size() + 1);
    }
    return copy;
}

// One JSON object, member by member.
class JsonObject {
public:
    JsonObject() : text_("{") {}

    JsonObject& raw(std::string_view key, std::string_view json) {
        member(key);
        text_ += json;
        return *this;
    }
    JsonObject& string(std::string_view key, std::string_view value) {
        member(key);
        appendJsonString(text_, value);
        return *this;
    }
    JsonObject& number(std::string_view key, double value) {
        char digits[32];
        return raw(key,
                   std::string_view(
                       digits, numberToChars(digits, digits + sizeof digits, value).ptr - digits));
    }
    std::string done() {
        text_ += '}';
        return std::move(text_);
    }

private:
    void member(std::string_view key) {
        if (text_.size() > 1) {
            text_ += ',';
        }
        appendJsonString(text_, key);
        text_ += ':';
    }

    std::string text_;
};

std::string jsonStrings(const std::vector<std::string>& values) {
    std::string out = "[";
    for (const std::string& value : values) {
        if (out.size() > 1) {
            out += ',';
        }
        appendJsonString(out, value);
    }
    return out + "]";
}

char* failure(std::string_view message, std::optional<double> rows = std::nullopt,
              const std::string& warnings = {}) {
    JsonObject result;
    result.raw("ok", "false").string("error", message);
    if (rows) {
        result.number("rows", *rows);
    }
    if (!warnings.empty()) {
        result.raw("warnings", warnings);
    }
    return released(result.done());
}

// Runs `work`, turning what the libraries throw into a failure result.
template <typename Work>
char* guarded(Work work) {
    try {
        return work();
    } catch (const comtrade::RecordError& error) {
        return failure(error.what());
    } catch (const std::bad_alloc&) {
        return failure("out of memory");
    } catch (const std::exception& error) {
        return failure(error.what());
    }
}

// ---- the calculator ------------------------------------------------------

std::string number(long double value, int decimals) {
    std::string text;
    appendResultNumber(text, value, decimals);
    return text;
}

// The figures as rows of cells under two headings each, in the order and
// with the names of the command line's report.
std::string figureRows(const SetFigures& figures, int decimals) {
    const FigureList list = figureListOf(figures);
    std::string out = "[";
    const auto row = [&](std::string_view label, std::vector<std::string> cells) {
        if (out.size() > 1) {
            out += ',';
        }
        out += JsonObject().string("label", label).raw("cells", jsonStrings(cells)).done();
    };
    row("", {"Magnitude", "Angle (deg)"});
    for (const ComponentFigure& figure : list.components) {
        row(figure.description,
            {number(figure.value.magnitude, decimals) + (figure.snapped ? "*" : ""),
             number(figure.value.angleDegrees, decimals)});
    }
    row("", {"Ratio", "Percent"});
    for (std::size_t i = 0; i < list.ratios.size(); ++i) {
        const RatioFigure& figure = list.ratios[i];
        const std::string percent = figure.percent() ? number(*figure.percent(), decimals) + " %"
                                                     : std::string(kInvalidText);
        if (i == 0) {
            // The unbalance as ratio and percent; the others in percent, as
            // they are defined.
            row(figure.description,
                {figure.ratio ? number(*figure.ratio, decimals) : std::string(kInvalidText),
                 figure.ratio ? percent : std::string()});
        } else {
            row(figure.description, {"", percent});
        }
    }
    return out + "]";
}

char* calculate(const std::array<const char*, 3>& texts, const Options& options) {
    const NumberSyntax syntax{options.text("comma") == "1"};
    std::array<Phasor, 3> phases;
    for (std::size_t i = 0; i < 3; ++i) {
        try {
            phases[i] = parsePhasor(texts[i] != nullptr ? texts[i] : "", syntax);
        } catch (const PhasorSyntaxError& error) {
            return released(JsonObject()
                                .raw("ok", "false")
                                .number("phase", static_cast<double>(i))
                                .string("error", error.what())
                                .done());
        }
    }
    const int decimals = options.precision();
    DecompositionRules rules;
    rules.rotation = options.rotation();
    const OrderedPhasors set{phases};
    SetFigures figures;
    try {
        figures = figuresOf(phases[0], phases[1], phases[2], rules);
    } catch (const ArithmeticFault& fault) {
        return failure(std::string("calculation failed: ") + fault.what());
    }

    std::string inputs = "[";
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            inputs += ',';
        }
        inputs += jsonStrings({std::string(1, letterOf(set.phases[i])),
                               number(set.phasors[i].magnitude, decimals),
                               number(set.phasors[i].angleDegrees, decimals)});
    }
    inputs += ']';
    const std::string rows = figureRows(figures, decimals);
    std::vector<std::string> notes;
    const SequenceComponents& c = figures.components;
    if (c.snapped.zero || c.snapped.positive || c.snapped.negative) {
        notes.push_back("* under " + snapLimitText(rules.snapLimit) + ", so set to zero");
    }
    const RowLayout layout{decimals, {}, rules.rotation, referenceCaption(ReportReference::PhaseA)};
    const std::string report =
        describeSet(inputsHeading(set, ReportReference::PhaseA, rules.rotation), set, layout,
                    figures, rules.snapLimit);
    const std::string svg = phasorDiagramSvg({set.phasors, set.phases, figures.components,
                                              DiagramReference::PhaseA, decimals, rules.rotation});
    return released(JsonObject()
                        .raw("ok", "true")
                        .raw("inputs", inputs)
                        .raw("figures", rows)
                        .raw("notes", jsonStrings(notes))
                        .string("report", report)
                        .string("svg", svg)
                        .done());
}

// Text pasted into a phase box, read as the window's Paste Phasors reads the
// clipboard; each box gets its phase as pasted, six numbers as "m@angle".
char* paste(const char* text, const Options& options) {
    const PastedPhasors pasted =
        readPastedPhasors(text != nullptr ? text : "", NumberSyntax{options.text("comma") == "1"});
    const double values = static_cast<double>(pasted.values.size());
    if (!pasted.phases) {
        return released(JsonObject()
                            .raw("ok", "false")
                            .number("values", values)
                            .string("error", pasted.problem)
                            .done());
    }
    std::vector<std::string> boxes;
    for (std::size_t i = 0; i < 3; ++i) {
        boxes.push_back(pasted.layout == CellLayout::Phasors
                            ? pasted.values[i]
                            : pasted.values[2 * i] + "@" + pasted.values[2 * i + 1]);
    }
    return released(JsonObject()
                        .raw("ok", "true")
                        .number("values", values)
                        .raw("phases", jsonStrings(boxes))
                        .done());
}

// ---- records -------------------------------------------------------------

// Seconds the samples span where rates time them; only to tell progress.
std::optional<double> recordSeconds(const comtrade::RecordConfig& config) {
    double seconds = 0.0;
    std::uint64_t done = 0;
    for (const comtrade::RateSection& section : config.rates) {
        const std::uint64_t last = std::min(section.lastSample, config.sampleCount);
        if (last > done && section.rateHz > 0) {
            seconds += static_cast<double>(last - done) / section.rateHz;
            done = last;
        }
    }
    return seconds > 0 ? std::optional<double>(seconds) : std::nullopt;
}

// What the reader and the run met, as the command line's warnings say it on
// standard error: the reader's first, then the run's, named by the file.
std::vector<std::string> warningsOf(const recording::EstimateRun& analysis) {
    const comtrade::RecordSource& source = analysis.source();
    std::vector<std::string> warnings = source.config.warnings;
    for (const std::string& warning : analysis.warnings()) {
        warnings.push_back(source.configFile + ": " + warning);
    }
    return warnings;
}

char* describe(const char* path, const Options& options) {
    const comtrade::RecordSource source = comtrade::openRecord(path, options.textOptions());
    const recording::EstimateRun analysis(source, analysisSettings(options));
    std::string groups = "[";
    for (const recording::ChannelGroup& group : analysis.groups()) {
        if (groups.size() > 1) {
            groups += ',';
        }
        std::vector<std::string> channels;
        for (const std::size_t channel : group.channels) {
            channels.push_back(source.config.analog[channel].name);
        }
        groups +=
            JsonObject()
                .string("name", group.name)
                .string("quantity",
                        group.quantity == recording::Quantity::Voltage ? "voltage" : "current")
                .raw("channels", jsonStrings(channels))
                .done();
    }
    groups += ']';
    std::vector<std::string> analog;
    for (const comtrade::AnalogChannel& channel : source.config.analog) {
        analog.push_back(channel.name);
    }
    const std::vector<std::string> warnings = warningsOf(analysis);
    return released(JsonObject()
                        .raw("ok", "true")
                        .string("header", recording::describeRecord(recording::summarize(analysis)))
                        .raw("warnings", jsonStrings(warnings))
                        .raw("groups", groups)
                        .raw("analog", jsonStrings(analog))
                        .string("reference", source.config.analog[analysis.referenceChannel()].name)
                        .done());
}

// Text handed to the page at a time: large enough that passing it on costs
// little, small enough that a worker's memory stays bounded.
constexpr std::size_t kChunkBytes = 4 << 20;

RowFormat rowFormat(const Options& options) {
    const std::string format = options.text("format", "csv");
    return format == "json" ? RowFormat::Json : format == "text" ? RowFormat::Text : RowFormat::Csv;
}

char* table(const char* path, const Options& options) {
    const comtrade::RecordSource source = comtrade::openRecord(path, options.textOptions());
    const recording::EstimateSettings settings = analysisSettings(options);
    std::optional<recording::EstimateRun> run;
    try {
        run.emplace(source, settings);
    } catch (const comtrade::RecordError& error) {
        // What the reader met is said before a record that cannot be estimated.
        return failure(error.what(), std::nullopt, jsonStrings(source.config.warnings));
    }
    const recording::EstimateRun& analysis = *run;
    const RowFormat format = rowFormat(options);
    const recording::WindowRows rows(format, analysis, options.precision());
    const std::optional<double> seconds = recordSeconds(source.config);
    const std::string warnings = jsonStrings(warningsOf(analysis));

    std::string out;
    // Room for a chunk and the row that passes its end, so that it never moves.
    out.reserve(kChunkBytes + (64 << 10));
    double progress = seconds ? 0.0 : -1.0;
    const auto emit = [&] {
        trivane_web_emit(out.data(), out.size(), progress);
        out.clear();
    };
    if (format == RowFormat::Text) {
        out += recording::describeRecord(recording::summarize(analysis));
        out += '\n';
    }
    rows.appendHeader(out);
    double written = 0;
    try {
        analysis.run([&](const recording::GroupWindow& window) {
            rows.appendRow(out, window);
            ++written;
            if (out.size() >= kChunkBytes) {
                if (seconds) {
                    progress = std::min(1.0, window.seconds / *seconds);
                }
                emit();
            }
        });
    } catch (const comtrade::RecordError& error) {
        // The rows before the damage are sound, as on the command line.
        emit();
        return failure(error.what(), written, warnings);
    }
    progress = 1.0;
    emit();
    if (written == 0) {
        std::string message = source.configFile + ": no whole window ends within the record";
        if (settings.fromSeconds || settings.toSeconds) {
            message += " and the from/to range";
        }
        message += " (" + std::to_string(source.config.sampleCount) + " samples)";
        return failure(message, 0.0, warnings);
    }
    return released(
        JsonObject().raw("ok", "true").number("rows", written).raw("warnings", warnings).done());
}

char* timeline(const char* path, const Options& options) {
    const comtrade::RecordSource source = comtrade::openRecord(path, options.textOptions());
    const recording::EstimateRun analysis(source, analysisSettings(options));
    const double group = options.number("group").value_or(0.0);
    if (!(group >= 0 && group < static_cast<double>(analysis.groups().size()))) {
        throw std::invalid_argument("group: no such group");
    }
    const std::string svg =
        recording::timelineSvg(recording::timelineOf(analysis, static_cast<std::size_t>(group)));
    return released(JsonObject().raw("ok", "true").string("svg", svg).done());
}

// What happened: the summary as the command line's text report and its JSON
// object, both from one pass over the record. Options: those of
// trivane_record_describe but the window step and time range, which the
// summary has rules of its own for (the command line refuses them with
// --summary, and so does this); line_z1, line_z0 and line_length (all three,
// or none) for the fault's place; reference_voltage for the sags.
char* summary(const char* path, const Options& options) {
    for (const char* key : {"step", "from", "to"}) {
        if (!options.text(key).empty()) {
            throw std::invalid_argument(std::string(key) +
                                        ": the summary looks at the whole "
                                        "record, cycle by cycle");
        }
    }
    analysis::EventSummarySettings settings;
    const std::string z1 = options.text("line_z1");
    const std::string z0 = options.text("line_z0");
    const std::string length = options.text("line_length");
    if (!z1.empty() || !z0.empty() || !length.empty()) {
        const LineReading line =
            readLine({"line Z1", z1}, {"line Z0", z0}, {"line length", length});
        if (!line.model) {
            throw std::invalid_argument(line.problem);
        }
        settings.line = *line.model;
    }
    settings.referenceVoltage = options.number("reference_voltage");
    // As the command line's --rotation acb: asked for, it replaces the
    // record's own rotation. The page's form always sends one, A-B-C unless
    // turned, so only A-C-B counts as asked for (as in the window).
    settings.rotationGiven = options.text("rotation") == "acb";
    if (settings.referenceVoltage && !(*settings.referenceVoltage > 0)) {
        throw std::invalid_argument("reference voltage: a positive number");
    }
    const comtrade::RecordSource source = comtrade::openRecord(path, options.textOptions());
    const recording::EstimateRun analysis(source, analysisSettings(options));
    const analysis::EventSummary found = analysis::summariseEvents(analysis, settings);
    const int decimals = options.precision();
    return released(JsonObject()
                        .raw("ok", "true")
                        .string("text", recording::summaryText(found, analysis, settings, decimals))
                        .string("json", recording::summaryJson(found, analysis, settings, decimals))
                        .done());
}

// The names of a comma-separated list, as the command line splits --channels.
std::vector<std::string> listed(const std::string& text) {
    std::vector<std::string> names;
    if (text.empty()) {
        return names;
    }
    std::string_view rest = text;
    while (true) {
        const auto comma = rest.find(',');
        names.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            return names;
        }
        rest.remove_prefix(comma + 1);
    }
}

// Every change of the record's status channels, as trivane-cli --recording
// --events writes them (format=csv|json|text; channels=NAME,... keeps
// those), handed to the page in chunks as the samples are read.
char* events(const char* path, const Options& options) {
    const comtrade::RecordSource source = comtrade::openRecord(path, options.textOptions());
    const std::vector<std::string> names = listed(options.text("channels"));
    std::vector<bool> wanted(source.config.status.size(), names.empty());
    for (const std::size_t channel :
         analysis::statusChannelsNamed(source.config, source.configFile, names)) {
        wanted[channel] = true;
    }
    const recording::StatusRows rows(rowFormat(options), source.config);
    const std::optional<double> seconds = recordSeconds(source.config);

    std::string out;
    out.reserve(kChunkBytes + (64 << 10));
    double progress = seconds ? 0.0 : -1.0;
    const auto emit = [&] {
        trivane_web_emit(out.data(), out.size(), progress);
        out.clear();
    };
    rows.appendHeader(out);
    double written = 0;
    if (!source.config.status.empty()) {
        analysis::StatusTracker tracker(source.config.status.size());
        comtrade::RecordReader reader(source, comtrade::ValueBasis::AsRecorded);
        comtrade::SampleBlock block;
        try {
            while (reader.read(block, 8192)) {
                tracker.add(block);
                for (const analysis::StatusChange& change : tracker.takeChanges()) {
                    if (wanted[change.channel]) {
                        rows.appendRow(out, change);
                        ++written;
                    }
                }
                if (out.size() >= kChunkBytes) {
                    if (seconds && block.count > 0) {
                        progress = std::min(1.0, block.seconds[block.count - 1] / *seconds);
                    }
                    emit();
                }
            }
        } catch (const comtrade::RecordError& error) {
            emit();
            return failure(error.what(), written);
        }
    }
    progress = 1.0;
    emit();
    return released(JsonObject().raw("ok", "true").number("rows", written).done());
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* trivane_calculate(const char* a, const char* b, const char* c,
                                             const char* options) {
    return guarded([&] { return calculate({a, b, c}, Options(options)); });
}

EMSCRIPTEN_KEEPALIVE char* trivane_paste(const char* text, const char* options) {
    return guarded([&] { return paste(text, Options(options)); });
}

EMSCRIPTEN_KEEPALIVE char* trivane_record_describe(const char* path, const char* options) {
    return guarded([&] { return describe(path, Options(options)); });
}

EMSCRIPTEN_KEEPALIVE char* trivane_record_table(const char* path, const char* options) {
    return guarded([&] { return table(path, Options(options)); });
}

EMSCRIPTEN_KEEPALIVE char* trivane_record_timeline(const char* path, const char* options) {
    return guarded([&] { return timeline(path, Options(options)); });
}

EMSCRIPTEN_KEEPALIVE char* trivane_record_summary(const char* path, const char* options) {
    return guarded([&] { return summary(path, Options(options)); });
}

EMSCRIPTEN_KEEPALIVE char* trivane_record_events(const char* path, const char* options) {
    return guarded([&] { return events(path, Options(options)); });
}
}
