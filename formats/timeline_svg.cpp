// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/timeline_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "comtrade/record_error.h"
#include "engine/number_conversion.h"
#include "formats/nice_numbers.h"
#include "formats/phase_styles.h"
#include "formats/svg_document.h"

namespace trivane::recording {
namespace {

// Picture geometry, in SVG user units.
constexpr double kWidth = 960;
constexpr double kLeft = 80;
constexpr double kRight = 150;  // room for the legend
constexpr double kTitleHeight = 36;
constexpr double kPanelHeight = 220;
constexpr double kGap = 40;
constexpr double kAxisHeight = 44;
constexpr double kHeight = kTitleHeight + 2 * kPanelHeight + kGap + kAxisHeight;

// The components are no phases: colours of their own, and each its own
// dash pattern for grey print.
constexpr std::array<LineStyle, 3> kComponentStyles = {
    {{"#7a4b00", "10 3 2 3"}, {"#000000", ""}, {"#8e44ad", "6 3"}}};

// Six significant digits: 0.199 rather than every digit a sum of periods gives.
std::string shortSeconds(double value) {
    char text[32];
    const auto end =
        numberToChars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

std::string tickLabel(double value, double step) {
    // As many decimals as the step needs, and no "-0".
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    char text[48];
    const double shown = std::fabs(value) < step * 1e-6 ? 0.0 : value;
    const auto end =
        numberToChars(text, text + sizeof text, shown, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

struct GridLine {
    double x1, x2, y1, y2;
};

// A faint grid line across the panel and its tick's label, as both axes draw them.
void appendTick(std::string& out, const GridLine& line, double textX, double textY,
                std::string_view textAnchor, const std::string& label) {
    out += "<line x1=\"";
    appendSvgNumber(out, line.x1);
    out += "\" x2=\"";
    appendSvgNumber(out, line.x2);
    out += "\" y1=\"";
    appendSvgNumber(out, line.y1);
    out += "\" y2=\"";
    appendSvgNumber(out, line.y2);
    out += "\" stroke=\"#ccc\" stroke-width=\"0.5\"/>\n<text x=\"";
    appendSvgNumber(out, textX);
    out += "\" y=\"";
    appendSvgNumber(out, textY);
    out += "\" text-anchor=\"";
    out += textAnchor;
    out += "\" font-size=\"11\">";
    out += label;
    out += "</text>\n";
}

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void take(double v) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    bool empty() const { return !(low <= high); }
};

class Panel {
public:
    Panel(double top, Range x, Range y) : top_(top), x_(x), y_(y) {
        if (y_.empty()) {
            y_ = {0.0, 1.0};
        }
        if (y_.high == y_.low) {
            y_.high += 1.0;
            y_.low -= y_.low == 0.0 ? 0.0 : 1.0;
        }
        // A little room above and below, so that no trace runs along the
        // frame; a zero baseline stays on the frame.
        const double margin = 0.05 * (y_.high - y_.low);
        y_.high += margin;
        if (y_.low != 0.0) {
            y_.low -= margin;
        }
        if (x_.empty() || x_.high == x_.low) {
            x_ = {x_.empty() ? 0.0 : x_.low, (x_.empty() ? 0.0 : x_.low) + 1e-3};
        }
    }

    double xOf(double seconds) const {
        return kLeft + (seconds - x_.low) / (x_.high - x_.low) * (kWidth - kLeft - kRight);
    }
    double yOf(double value) const {
        return top_ + kPanelHeight - (value - y_.low) / (y_.high - y_.low) * kPanelHeight;
    }

    void appendFrame(std::string& out, std::string_view label) const {
        out += "<rect x=\"";
        appendSvgNumber(out, kLeft);
        out += "\" y=\"";
        appendSvgNumber(out, top_);
        out += "\" width=\"";
        appendSvgNumber(out, kWidth - kLeft - kRight);
        out += "\" height=\"";
        appendSvgNumber(out, kPanelHeight);
        out += "\" fill=\"none\" stroke=\"#444\" stroke-width=\"1\"/>\n";
        const double step = tickStep(y_.high - y_.low, 5);
        for (const double v : ticksOver(y_.low, y_.high, step)) {
            const double y = yOf(v);
            appendTick(out, {kLeft, kWidth - kRight, y, y}, kLeft - 6, y + 4, "end",
                       tickLabel(v, step));
        }
        out += "<text x=\"14\" y=\"";
        appendSvgNumber(out, top_ + kPanelHeight / 2);
        out += "\" font-size=\"12\" transform=\"rotate(-90 14 ";
        appendSvgNumber(out, top_ + kPanelHeight / 2);
        out += ")\" text-anchor=\"middle\">";
        appendEscapedXml(out, label);
        out += "</text>\n";
    }

    // The trace and its legend stroke share colour and dash pattern.
    void appendTrace(SvgDocument& svg, const TimelineTrace& trace, const LineStyle& style,
                     std::size_t index) const {
        std::string& out = svg.text();
        out += "<g class=\"trace\" data-name=\"";
        appendEscapedXml(out, trace.name);
        out += "\" fill=\"none\"";
        svg.stroke(style, "1.4") << ">\n";
        bool open = false;
        for (std::size_t i = 0; i < trace.values.size() && i < trace.seconds.size(); ++i) {
            const double v = trace.values[i];
            if (!std::isfinite(v)) {
                if (open) {
                    out += "\"/>\n";
                    open = false;
                }
                continue;
            }
            out += open ? " " : "<polyline points=\"";
            open = true;
            appendSvgNumber(out, xOf(trace.seconds[i]));
            out += ',';
            appendSvgNumber(out, yOf(v));
        }
        if (open) {
            out += "\"/>\n";
        }
        out += "</g>\n";
        // The legend beside the panel: a stroke in the trace's pattern, and its name.
        const double y = top_ + 18 + 20 * static_cast<double>(index);
        out += "<line x1=\"";
        appendSvgNumber(out, kWidth - kRight + 12);
        out += "\" x2=\"";
        appendSvgNumber(out, kWidth - kRight + 52);
        out += "\" y1=\"";
        appendSvgNumber(out, y);
        out += "\" y2=\"";
        appendSvgNumber(out, y);
        out += '"';
        svg.stroke(style, "2") << "/>\n<text x=\"";
        appendSvgNumber(out, kWidth - kRight + 58);
        out += "\" y=\"";
        appendSvgNumber(out, y + 4);
        out += "\" font-size=\"12\">";
        appendEscapedXml(out, trace.name);
        out += "</text>\n";
    }

    void appendTimeAxis(std::string& out) const {
        const double spanMs = (x_.high - x_.low) * 1000.0;
        const double step = tickStep(spanMs, 8);
        const double bottom = top_ + kPanelHeight;
        for (const double ms : ticksOver(x_.low * 1000.0, x_.high * 1000.0, step)) {
            const double x = xOf(ms / 1000.0);
            appendTick(out, {x, x, kTitleHeight, bottom + 4}, x, bottom + 18, "middle",
                       tickLabel(ms, step));
        }
        out += "<text x=\"";
        appendSvgNumber(out, (kLeft + kWidth - kRight) / 2);
        out += "\" y=\"";
        appendSvgNumber(out, bottom + 36);
        out += "\" text-anchor=\"middle\" font-size=\"12\">time (ms)</text>\n";
    }

private:
    double top_;
    Range x_;
    Range y_;
};

// A trace drawn in stretches, each by its least and greatest value in the
// order they came, so that peaks survive however many points a stretch
// holds; a missing value ends the stretch at once and breaks the line. Of a
// run of missing values only the first and the last are kept: the line is
// broken all the same, and the time axis still spans them.
class StretchedTrace {
public:
    explicit StretchedTrace(TimelineTrace& trace) : trace_(&trace) {}

    void add(double seconds, double value) {
        if (!std::isfinite(value)) {
            end();
            const std::size_t n = trace_->values.size();
            if (n >= 2 && !std::isfinite(trace_->values[n - 1]) &&
                !std::isfinite(trace_->values[n - 2])) {
                trace_->seconds[n - 1] = seconds;
            } else {
                push(seconds, value);
            }
            return;
        }
        if (filled_ == 0 || value < low_) {
            low_ = value;
            lowAt_ = seconds;
        }
        if (filled_ == 0 || value > high_) {
            high_ = value;
            highAt_ = seconds;
        }
        ++filled_;
    }

    std::size_t filled() const { return filled_; }

    void end() {
        if (filled_ == 0) {
            return;
        }
        const bool lowFirst = lowAt_ <= highAt_;
        push(lowFirst ? lowAt_ : highAt_, lowFirst ? low_ : high_);
        if (filled_ > 1 && lowAt_ != highAt_) {
            push(lowFirst ? highAt_ : lowAt_, lowFirst ? high_ : low_);
        }
        filled_ = 0;
    }

private:
    void push(double seconds, double value) {
        trace_->seconds.push_back(seconds);
        trace_->values.push_back(value);
    }

    TimelineTrace* trace_;
    std::size_t filled_ = 0;
    double lowAt_ = 0, low_ = 0, highAt_ = 0, high_ = 0;
};

}  // namespace

Timeline timelineOf(const EstimateRun& analysis, std::size_t group, std::size_t maxPoints) {
    const comtrade::RecordSource& source = analysis.source();
    const ChannelGroup& chosen = analysis.groups().at(group);
    Timeline timeline;
    timeline.title = source.config.station + " " + source.config.device + ", group " + chosen.name;
    timeline.waveformUnit = source.config.analog[chosen.channels[0]].unit;
    const std::vector<std::size_t> channels(chosen.channels.begin(), chosen.channels.end());
    for (std::size_t p = 0; p < 3; ++p) {
        timeline.waveforms[p].name = source.config.analog[channels[p]].name;
    }
    timeline.components[0].name = "|I0|";
    timeline.components[1].name = "|I1|";
    timeline.components[2].name = "|I2|";

    // Stretches of `per` samples.
    const std::uint64_t count = std::max<std::uint64_t>(source.config.sampleCount, 1);
    const std::uint64_t per = std::max<std::uint64_t>(1, (2 * count + maxPoints - 1) / maxPoints);
    comtrade::RecordReader reader(source, analysis.settings().basis);
    comtrade::ChannelBlock block;
    std::array<StretchedTrace, 3> waveforms = {StretchedTrace(timeline.waveforms[0]),
                                               StretchedTrace(timeline.waveforms[1]),
                                               StretchedTrace(timeline.waveforms[2])};
    const double from = analysis.settings().fromSeconds.value_or(-INFINITY);
    const double to = analysis.settings().toSeconds.value_or(INFINITY);
    bool anyRead = false;
    double lastRead = 0.0;
    Range drawn;
    const auto readBlock = [&] {
        try {
            return reader.readChannels(block, channels);
        } catch (const comtrade::RecordError& error) {
            // What came before the break is drawn; the break is said.
            if (!anyRead) {
                throw;
            }
            timeline.breaksOff = error.what();
            return false;
        }
    };
    while (readBlock()) {
        if (block.count == 0) {
            continue;
        }
        anyRead = true;
        lastRead = block.seconds[block.count - 1];
        for (std::size_t i = 0; i < block.count; ++i) {
            const double t = block.seconds[i];
            if (t < from || t > to) {
                continue;
            }
            drawn.take(t);
            for (std::size_t p = 0; p < 3; ++p) {
                waveforms[p].add(t, block.values[p][i]);
                if (waveforms[p].filled() == per) {
                    waveforms[p].end();
                }
            }
        }
        if (lastRead > to) {
            break;  // nothing after the range is drawn, nor any break there
        }
    }
    timeline.breaksOffAfter = lastRead;
    for (StretchedTrace& trace : waveforms) {
        trace.end();
    }

    // The windows one by one while they are few, else in stretches of time
    // (as many as the samples' stretches), so that a long record's picture
    // takes no more room than a short one's.
    const double span = drawn.empty() ? 0.0 : drawn.high - drawn.low;
    const double stretchSeconds =
        span * 2.0 / static_cast<double>(std::max<std::size_t>(maxPoints, 2));
    std::array<StretchedTrace, 3> components = {StretchedTrace(timeline.components[0]),
                                                StretchedTrace(timeline.components[1]),
                                                StretchedTrace(timeline.components[2])};
    bool stretched = false;
    std::array<double, 3> stretchOf{};
    const auto addWindow = [&](std::size_t k, double seconds, double magnitude) {
        if (!stretched) {
            timeline.components[k].seconds.push_back(seconds);
            timeline.components[k].values.push_back(magnitude);
            return;
        }
        const double index =
            stretchSeconds > 0.0 ? std::floor((seconds - drawn.low) / stretchSeconds) : 0.0;
        if (index != stretchOf[k]) {
            components[k].end();
            stretchOf[k] = index;
        }
        components[k].add(seconds, magnitude);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    try {
        analysis.run([&](const GroupWindow& window) {
            if (window.group != group) {
                return;
            }
            if (!stretched && timeline.components[0].seconds.size() == maxPoints) {
                // Too many to draw one by one: those so far go into stretches.
                stretched = true;
                for (std::size_t k = 0; k < 3; ++k) {
                    const TimelineTrace kept = std::exchange(timeline.components[k],
                                                             {timeline.components[k].name, {}, {}});
                    stretchOf[k] = -1.0;
                    for (std::size_t i = 0; i < kept.seconds.size(); ++i) {
                        addWindow(k, kept.seconds[i], kept.values[i]);
                    }
                }
            }
            const SequenceComponents* c =
                window.values ? &window.values->figures.components : nullptr;
            const double magnitudes[] = {c ? c->zero.magnitude : nan,
                                         c ? c->positive.magnitude : nan,
                                         c ? c->negative.magnitude : nan};
            for (std::size_t k = 0; k < 3; ++k) {
                addWindow(k, window.seconds, magnitudes[k]);
            }
        });
    } catch (const comtrade::RecordError&) {
        // The same break the waveforms met: the windows before it stand.
        if (timeline.breaksOff.empty()) {
            throw;
        }
    }
    for (StretchedTrace& trace : components) {
        trace.end();
    }
    return timeline;
}

std::string timelineSvg(const Timeline& timeline) {
    Range time;
    Range wave;
    Range magnitude;
    magnitude.take(0.0);
    for (const TimelineTrace& trace : timeline.waveforms) {
        for (std::size_t i = 0; i < trace.seconds.size(); ++i) {
            time.take(trace.seconds[i]);
            wave.take(trace.values[i]);
        }
    }
    for (const TimelineTrace& trace : timeline.components) {
        for (std::size_t i = 0; i < trace.seconds.size(); ++i) {
            time.take(trace.seconds[i]);
            magnitude.take(trace.values[i]);
        }
    }
    const Panel waves(kTitleHeight, time, wave);
    const Panel components(kTitleHeight + kPanelHeight + kGap, time, magnitude);

    SvgDocument svg({kWidth, kHeight, "sans-serif", {}, {}});
    std::string& out = svg.text();
    out.reserve(std::size_t{64} * 1024);
    out += "<text x=\"";
    appendSvgNumber(out, kLeft);
    out += "\" y=\"22\" font-size=\"14\" font-weight=\"bold\">";
    appendEscapedXml(out, timeline.title);
    out += "</text>\n";
    if (!timeline.breaksOff.empty()) {
        // The picture ends where the data does, not where the record would.
        out += "<text x=\"";
        appendSvgNumber(out, kWidth - 10);
        out += "\" y=\"22\" font-size=\"11\" text-anchor=\"end\">data breaks off after ";
        out += shortSeconds(timeline.breaksOffAfter);
        out += " s</text>\n";
    }

    const std::string unit =
        timeline.waveformUnit.empty() ? "" : " (" + timeline.waveformUnit + ")";
    waves.appendFrame(out, "waveforms" + unit);
    components.appendFrame(out, "sequence components, RMS" + unit);
    // Grid lines of the time axis run through both panels, so the two
    // pictures line up by eye as well as by scale.
    components.appendTimeAxis(out);
    for (std::size_t p = 0; p < 3; ++p) {
        waves.appendTrace(svg, timeline.waveforms[p], kPhaseStyles[p].line, p);
    }
    for (std::size_t k = 0; k < 3; ++k) {
        components.appendTrace(svg, timeline.components[k], kComponentStyles[k], k);
    }
    return svg.finish();
}

}  // namespace trivane::recording
