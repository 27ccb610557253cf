// SPDX-License-Identifier: GPL-3.0-or-later
//
// Recomputes every worked example of the user guide from the page itself, so
// that the guide cannot drift from the program. The page marks its examples:
// an element with data-example="id" groups the cells inside it that carry
// data-q="quantity"; data-kind says what the example shows ("set" unless
// given) and data-reference="a" takes phase A as given instead of letting the
// phase nearest 0° lead as the window does. The displayed text of every
// marked cell is compared with what the program shows for it; a few
// quantities the program does not show (the angle between two components,
// the IEC factor from line-to-line magnitudes) are worked out here. The
// distance loops' example ("loops") is recomputed with the analysis library.

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/iec_harmonics.h"
#include "analysis/loop_impedance.h"
#include "analysis/power.h"
#include "analysis/sag_curves.h"
#include "analysis/two_ended_location.h"
#include "analysis/zones.h"
#include "engine/decimal_format.h"
#include "engine/phase_order.h"
#include "engine/sequence_components.h"
#include "engine/unbalance_definitions.h"
#include "platform/result_format.h"

namespace {

using trivane::Phasor;

struct Example {
    std::string id;
    std::string kind = "set";
    std::string reference = "window";
    std::vector<std::pair<std::string, std::string>> values;  ///< quantity, text as shown

    std::optional<std::string> value(const std::string& quantity) const {
        for (const auto& [q, text] : values) {
            if (q == quantity) {
                return text;
            }
        }
        return std::nullopt;
    }
};

void PrintTo(const Example& e, std::ostream* os) {
    *os << e.id;
}

std::string readPage() {
    std::ifstream file(TRIVANE_HELP_PAGE, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::map<std::string, std::string> attributesOf(const std::string& tag) {
    static const std::regex attribute(R"re(([A-Za-z-]+)="([^"]*)")re");
    std::map<std::string, std::string> result;
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute);
         it != std::sregex_iterator(); ++it) {
        result[(*it)[1]] = (*it)[2];
    }
    return result;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The text a reader sees: markup dropped, entities and the typographic minus
// replaced, blanks collapsed.
std::string shownText(std::string html) {
    html = std::regex_replace(html, std::regex("<[^>]*>"), "");
    replaceAll(html, "&nbsp;", " ");
    replaceAll(html, "&lt;", "<");
    replaceAll(html, "&gt;", ">");
    replaceAll(html, "&amp;", "&");
    replaceAll(html, "\u2212", "-");
    html = std::regex_replace(html, std::regex(R"(\s+)"), " ");
    const auto first = html.find_first_not_of(' ');
    const auto last = html.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : html.substr(first, last - first + 1);
}

// The page is this project's own, well-formed markup; every element but the
// void ones is closed, and self-closing SVG elements end in "/>".
std::vector<Example> parseExamples(const std::string& page) {
    struct Open {
        std::string tag;
        std::map<std::string, std::string> attributes;
    };
    static const std::regex tagPattern(R"(<(/?)([A-Za-z][A-Za-z0-9]*)([^>]*)>)");
    static const std::vector<std::string> voidTags{"br", "meta", "img", "hr", "link", "col"};

    std::vector<Example> examples;
    std::vector<Open> stack;
    auto inherited = [&stack](const std::string& name) -> std::optional<std::string> {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (auto found = it->attributes.find(name); found != it->attributes.end()) {
                return found->second;
            }
        }
        return std::nullopt;
    };

    for (auto it = std::sregex_iterator(page.begin(), page.end(), tagPattern);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const std::string tag = m[2];
        const std::string rest = m[3];
        if (m[1].length() > 0) {
            while (!stack.empty()) {
                const bool matched = stack.back().tag == tag;
                stack.pop_back();
                if (matched) {
                    break;
                }
            }
            continue;
        }
        if (std::find(voidTags.begin(), voidTags.end(), tag) != voidTags.end() ||
            (!rest.empty() && rest.back() == '/')) {
            continue;
        }
        stack.push_back({tag, attributesOf(rest)});
        const auto quantity = stack.back().attributes.find("data-q");
        if (quantity == stack.back().attributes.end()) {
            continue;
        }
        const auto id = inherited("data-example");
        if (!id) {
            throw std::runtime_error("data-q=\"" + quantity->second +
                                     "\" outside any data-example");
        }
        const std::size_t begin = static_cast<std::size_t>(m.position(0) + m.length(0));
        const std::size_t end = page.find("</" + tag + ">", begin);
        const std::string text = shownText(page.substr(begin, end - begin));

        auto example = std::find_if(examples.begin(), examples.end(),
                                    [&](const Example& e) { return e.id == *id; });
        if (example == examples.end()) {
            examples.push_back({*id,
                                inherited("data-kind").value_or("set"),
                                inherited("data-reference").value_or("window"),
                                {}});
            example = examples.end() - 1;
        }
        example->values.emplace_back(quantity->second, text);
    }
    return examples;
}

std::vector<Example> pageExamples() {
    try {
        return parseExamples(readPage());
    } catch (const std::exception&) {
        return {};  // PageExamples.AreFound names the fault
    }
}

double number(const std::string& text) {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != text.size()) {
        throw std::invalid_argument("not a number: " + text);
    }
    return value;
}

int decimalsOf(const std::string& text) {
    const auto point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string shown(long double value) {
    return trivane::platform::formatTwoDecimals(value, QLocale::c()).toStdString();
}

std::string shownPercent(std::optional<double> ratio) {
    return ratio ? shown(trivane::toPercent(*ratio)) + " %" : "Invalid";
}

std::string shownFixed(double value, int decimals) {
    return trivane::formatDecimal(value, decimals);
}

std::complex<double> rectangular(const Phasor& p) {
    return std::polar(p.magnitude, p.angleDegrees * std::numbers::pi / 180.0);
}

// The IEC negative-sequence factor from the three line-to-line magnitudes
// alone, as power-quality instruments form it: u2 = sqrt((1 - s) / (1 + s)),
// s = sqrt(3 - 6 beta), beta = sum |V|^4 / (sum |V|^2)^2. Worked out here from
// the formula the guide states, not from the engine, so that the guide's
// claim that it gives the IEC factor is checked too.
std::optional<double> factorFromLineMagnitudes(const Phasor& a, const Phasor& b, const Phasor& c) {
    const std::array<double, 3> lines{std::abs(rectangular(a) - rectangular(b)),
                                      std::abs(rectangular(b) - rectangular(c)),
                                      std::abs(rectangular(c) - rectangular(a))};
    double squares = 0.0;
    double fourths = 0.0;
    for (const double v : lines) {
        squares += v * v;
        fourths += v * v * v * v;
    }
    if (squares == 0.0) {
        return std::nullopt;
    }
    // A balanced set gives beta = 1/3; rounding may take 3 - 6 beta a hair below 0.
    const double root = std::sqrt(std::max(0.0, 3.0 - 6.0 * fourths / (squares * squares)));
    return std::sqrt((1.0 - root) / (1.0 + root));
}

// The spread of the phase magnitudes over their mean, (max - min) / mean: the
// variant of the phase-voltage unbalance that some texts give.
std::optional<double> phaseSpread(const Phasor& a, const Phasor& b, const Phasor& c) {
    const double mean = (a.magnitude + b.magnitude + c.magnitude) / 3.0;
    if (mean == 0.0) {
        return std::nullopt;
    }
    return (std::max({a.magnitude, b.magnitude, c.magnitude}) -
            std::min({a.magnitude, b.magnitude, c.magnitude})) /
           mean;
}

// The angle of x over y, in degrees within (-180, 180], as the page writes it.
std::string shownAngleBetween(const Phasor& x, const Phasor& y) {
    double degrees = x.angleDegrees - y.angleDegrees;
    degrees = std::remainder(degrees, 360.0);
    if (degrees <= -180.0) {
        degrees += 360.0;
    }
    return shown(degrees);
}

class PageExample : public ::testing::TestWithParam<Example> {};

TEST(PageExamples, AreFound) {
    ASSERT_NO_THROW(parseExamples(readPage())) << TRIVANE_HELP_PAGE;
    EXPECT_GE(pageExamples().size(), 20u) << "the page's example markers are gone";
}

// A phasor as the page writes it, "230∠-121", or as two cells.
Phasor enteredPhasor(const Example& e, const std::string& phase) {
    if (const auto text = e.value(phase)) {
        const std::string angleMark = "\u2220";
        const auto at = text->find(angleMark);
        if (at == std::string::npos) {
            throw std::invalid_argument("no angle in " + *text);
        }
        return {number(text->substr(0, at)), number(text->substr(at + angleMark.size()))};
    }
    const auto magnitude = e.value(phase + "-magnitude");
    const auto angle = e.value(phase + "-angle");
    if (!magnitude || !angle) {
        throw std::invalid_argument("phase " + phase + " is not given");
    }
    return {number(*magnitude), number(*angle)};
}

// Every input must be one that the window's fields take as it stands.
void expectEnterable(double value, double low, double high) {
    EXPECT_GE(value, low);
    EXPECT_LE(value, high);
    EXPECT_NEAR(value * 100.0, std::round(value * 100.0), 1e-6)
        << value << " has more decimals than a field keeps";
}

void checkSet(const Example& e) {
    const std::array<Phasor, 3> entered{enteredPhasor(e, "a"), enteredPhasor(e, "b"),
                                        enteredPhasor(e, "c")};
    for (const Phasor& p : entered) {
        expectEnterable(p.magnitude, 0, 5000);
        expectEnterable(p.angleDegrees, -720, 720);
    }
    const auto& [a, b, c] = entered;
    const trivane::OrderedPhasors window = trivane::orderLikeWindow(a, b, c);
    const std::array<Phasor, 3> ordered = e.reference == "a" ? entered : window.phasors;
    const trivane::SequenceComponents components =
        trivane::decompose(ordered[0], ordered[1], ordered[2]);

    auto component = [](const Phasor& p, const std::string& text) {
        const bool withAngle = text.find("\u2220") != std::string::npos;
        return shown(p.magnitude) + (withAngle ? "\u2220" + shown(p.angleDegrees) : "");
    };
    auto lineToLine = [](const Phasor& x, const Phasor& y) {
        return shown(std::abs(rectangular(x) - rectangular(y)));
    };

    int checked = 0;
    for (const auto& [quantity, rawText] : e.values) {
        const std::string& text = rawText;
        std::string expected;
        if (quantity == "a" || quantity == "b" || quantity == "c" ||
            quantity.ends_with("-magnitude") || quantity.ends_with("-angle")) {
            continue;
        } else if (quantity == "i0") {
            expected = component(components.zero, text);
        } else if (quantity == "i1") {
            expected = component(components.positive, text);
        } else if (quantity == "i2") {
            expected = component(components.negative, text);
        } else if (quantity == "ratio") {
            expected = components.unbalance ? shown(*components.unbalance) : "Invalid";
        } else if (quantity == "percent") {
            // The window hides its percentage field when the ratio is Invalid.
            expected = components.unbalance ? shownPercent(components.unbalance)
                                            : (text.empty() ? "" : "Invalid");
        } else if (quantity == "iec") {
            expected = shownPercent(components.voltageUnbalance);
        } else if (quantity == "lvur") {
            expected = shownPercent(trivane::lineVoltageUnbalance(a, b, c));
        } else if (quantity == "pvur") {
            expected = shownPercent(trivane::phaseVoltageUnbalance(a, b, c));
        } else if (quantity == "3i0") {
            expected = shown(trivane::threeI0(components).magnitude);
        } else if (quantity == "3i2") {
            expected = shown(trivane::threeI2(components).magnitude);
        } else if (quantity == "iec-ll") {
            expected = shownPercent(factorFromLineMagnitudes(a, b, c));
        } else if (quantity == "pvur-range") {
            expected = shownPercent(phaseSpread(a, b, c));
        } else if (quantity == "i2-i0") {
            expected = shownAngleBetween(components.negative, components.zero);
        } else if (quantity == "i2-i1") {
            expected = shownAngleBetween(components.negative, components.positive);
        } else if (quantity == "vab") {
            expected = lineToLine(a, b);
        } else if (quantity == "vbc") {
            expected = lineToLine(b, c);
        } else if (quantity == "vca") {
            expected = lineToLine(c, a);
        } else if (quantity == "leads") {
            expected = std::string(1, trivane::letterOf(window.leading()));
        } else {
            ADD_FAILURE() << "unknown quantity " << quantity;
            continue;
        }
        EXPECT_EQ(text, expected) << quantity;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "an example without a result";
}

void checkFolding(const Example& e) {
    ASSERT_EQ(e.values.size() % 2, 0u);
    for (std::size_t i = 0; i < e.values.size(); i += 2) {
        const auto& [enteredQ, entered] = e.values[i];
        const auto& [foldedQ, folded] = e.values[i + 1];
        ASSERT_EQ(enteredQ, "entered");
        ASSERT_EQ(foldedQ, "folded");
        EXPECT_EQ(folded, shownFixed(trivane::normalizeAngle(number(entered)), decimalsOf(folded)))
            << entered;
    }
}

void checkLeading(const Example& e) {
    const std::array<double, 3> folded{trivane::normalizeAngle(number(*e.value("a"))),
                                       trivane::normalizeAngle(number(*e.value("b"))),
                                       trivane::normalizeAngle(number(*e.value("c")))};
    std::string counted;
    for (const double angle : folded) {
        counted += (counted.empty() ? "" : ", ") +
                   std::to_string(static_cast<long>(std::abs(std::trunc(angle))));
    }
    EXPECT_EQ(*e.value("counted"), counted);
    EXPECT_EQ(
        *e.value("leads"),
        std::string(1, trivane::letterOf(trivane::leadingPhase(folded[0], folded[1], folded[2]))));
}

// A loop impedance as the page writes it: "0.20 + j2.00", "9.31 - j4.96".
std::string shownImpedance(std::complex<double> z) {
    return shown(z.real()) + (z.imag() < 0 ? " - j" : " + j") + shown(std::abs(z.imag()));
}

// The loops of one window from the page's phasors and line, and whether each
// is inside the mho zone the example sets.
void checkLoops(const Example& e) {
    std::array<std::complex<double>, 3> voltages;
    std::array<std::complex<double>, 3> currents;
    for (std::size_t p = 0; p < 3; ++p) {
        const std::string phase(1, static_cast<char>('a' + p));
        voltages[p] = rectangular(enteredPhasor(e, "v" + phase));
        currents[p] = rectangular(enteredPhasor(e, "i" + phase));
    }
    const trivane::analysis::LineModel line{rectangular(enteredPhasor(e, "z1")),
                                            rectangular(enteredPhasor(e, "z0")), 1.0, ""};
    const trivane::analysis::LoopValues loops = trivane::analysis::loopImpedances(
        voltages, currents, trivane::analysis::GroundCompensation::ofLine(line), 0.0);
    const trivane::analysis::ZoneCharacteristic zone{
        "Z1", trivane::analysis::ZoneLoops::Both,
        trivane::analysis::MhoShape{number(*e.value("mho-reach")), number(*e.value("mho-angle")),
                                    0.0}};
    int checked = 0;
    for (const auto& [quantity, text] : e.values) {
        for (const trivane::analysis::Loop loop : trivane::analysis::kLoops) {
            std::string name(trivane::analysis::loopName(loop));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return static_cast<char>(c - 'A' + 'a'); });
            const auto& z = loops[static_cast<std::size_t>(loop)];
            if (quantity == "z-" + name) {
                ASSERT_TRUE(z.has_value()) << quantity;
                EXPECT_EQ(text, shownImpedance(*z)) << quantity;
                ++checked;
            } else if (quantity == "in-z1-" + name) {
                ASSERT_TRUE(z.has_value()) << quantity;
                EXPECT_EQ(text, zone.contains(*z) ? "inside" : "outside") << quantity;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0) << "an example without a result";
}

void checkFormat(const Example& e) {
    EXPECT_EQ(*e.value("shows"), shown(number(*e.value("value"))));
}

// A figure as the command line's rows write it: as many places as the page
// shows, halves away from zero, and " %" after a percentage.
std::string shownLike(double value, const std::string& text) {
    const bool percent = text.ends_with(" %");
    const std::string digits = percent ? text.substr(0, text.size() - 2) : text;
    return shownFixed(percent ? value * 100.0 : value, decimalsOf(digits)) + (percent ? " %" : "");
}

// The bins C_k (RMS) the page gives as "cK", a window of ten cycles; the
// subgroups "hN", interharmonic subgroups "ihN", "thd" and "thds" from them.
void checkHarmonics(const Example& e) {
    std::vector<double> bins;
    for (const auto& [quantity, text] : e.values) {
        if (quantity.starts_with("c")) {
            const auto k = static_cast<std::size_t>(std::stoul(quantity.substr(1)));
            bins.resize(std::max(bins.size(), k + 2), 0.0);
            bins[k] = number(text);
        }
    }
    const trivane::analysis::IecSpectrum s =
        trivane::analysis::iecSpectrumOf(bins, bins.size(), 10);
    int checked = 0;
    for (const auto& [quantity, text] : e.values) {
        std::optional<double> value;
        if (quantity.starts_with("c")) {
            continue;
        } else if (quantity == "thd") {
            value = s.thd;
        } else if (quantity == "thds") {
            value = s.thds;
        } else if (quantity.starts_with("ih")) {
            value = s.interharmonics.at(std::stoul(quantity.substr(2)));
        } else if (quantity.starts_with("h")) {
            value = s.subgroups.at(std::stoul(quantity.substr(1)));
        } else {
            ADD_FAILURE() << "unknown quantity " << quantity;
            continue;
        }
        ASSERT_TRUE(value) << quantity;
        EXPECT_EQ(text, shownLike(*value, text)) << quantity;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "an example without a result";
}

// Each phase's fundamental as the page gives it ("va", "ia"; a phase not
// given is phase A's turned by a third of a cycle, as a balanced set is).
void checkPower(const Example& e) {
    std::array<trivane::analysis::ChannelSpectrum, 3> voltages;
    std::array<trivane::analysis::ChannelSpectrum, 3> currents;
    const std::array<std::string, 3> phases{"a", "b", "c"};
    for (const char side : {'v', 'i'}) {
        const std::string first = std::string(1, side) + "a";
        const Phasor a = enteredPhasor(e, first);
        for (std::size_t p = 0; p < 3; ++p) {
            const std::string name = std::string(1, side) + phases[p];
            const Phasor given =
                e.value(name)
                    ? enteredPhasor(e, name)
                    : Phasor{a.magnitude, a.angleDegrees - 120.0 * static_cast<double>(p)};
            auto& spectrum = side == 'v' ? voltages[p] : currents[p];
            spectrum = {{0.0, 0.0}, rectangular(given)};
        }
    }
    const trivane::analysis::PowerFigures f =
        trivane::analysis::powerOf(voltages, currents, trivane::PhaseRotation::ABC);
    int checked = 0;
    for (const auto& [quantity, text] : e.values) {
        std::optional<double> value;
        if (quantity.size() == 2 && (quantity[0] == 'v' || quantity[0] == 'i')) {
            continue;
        } else if (quantity == "p_a") {
            value = f.phases[0].p;
        } else if (quantity == "q_a") {
            value = f.phases[0].q;
        } else if (quantity == "pf_a") {
            value = f.phases[0].pf;
        } else if (quantity == "p_total") {
            value = f.total.p;
        } else if (quantity == "se") {
            value = f.se;
        } else if (quantity == "s1_pos") {
            value = std::abs(f.s1Positive);
        } else if (quantity == "su1") {
            value = f.su1;
        } else if (quantity == "pf_e") {
            value = f.pfEffective;
        } else {
            ADD_FAILURE() << "unknown quantity " << quantity;
            continue;
        }
        ASSERT_TRUE(value) << quantity;
        EXPECT_EQ(text, shownLike(*value, text)) << quantity;
        ++checked;
    }
    EXPECT_GT(checked, 0) << "an example without a result";
}

void checkCurve(const Example& e) {
    using trivane::analysis::SagCurve;
    const std::string name = e.value("curve").value_or("");
    std::optional<SagCurve> curve;
    for (const SagCurve c : trivane::analysis::kSagCurves) {
        if (trivane::analysis::curveName(c) == name) {
            curve = c;
        }
    }
    ASSERT_TRUE(curve) << "no curve called " << name;
    const auto at = trivane::analysis::curvePosition(
        *curve, trivane::analysis::VoltageEvent::Kind::Sag,
        number(*e.value("residual-percent")) / 100.0, number(*e.value("duration-ms")) / 1000.0);
    ASSERT_TRUE(at.limit && at.severity && at.ridesThrough);
    const std::string limit = *e.value("limit-percent");
    EXPECT_EQ(limit, shownFixed(*at.limit * 100.0, decimalsOf(limit)));
    const std::string severity = *e.value("severity");
    EXPECT_EQ(severity, shownFixed(*at.severity, decimalsOf(severity)));
    EXPECT_EQ(*e.value("verdict"), *at.ridesThrough ? "rides through" : "outside the curve");
}

// A fault located from both ends of a line: the phasors of each end and the
// line as the page gives them, the places and the angle as it shows them.
void checkTwoEnded(const Example& e) {
    const auto complexOf = [&e](const std::string& quantity) {
        const Phasor p = enteredPhasor(e, quantity);
        return std::polar(p.magnitude, p.angleDegrees * std::numbers::pi / 180.0);
    };
    const trivane::analysis::EndQuantities here{complexOf("v-here"), complexOf("i-here")};
    const trivane::analysis::EndQuantities there{complexOf("v-there"), complexOf("i-there")};
    const trivane::analysis::LineModel line{complexOf("z1"), {}, number(*e.value("length")), "km"};
    const auto synchronised = trivane::analysis::locateSynchronised(here, there, line);
    const auto unsynchronised = trivane::analysis::locateUnsynchronised(here, there, line);
    ASSERT_TRUE(synchronised.has_value());
    ASSERT_TRUE(unsynchronised.has_value());
    ASSERT_TRUE(unsynchronised->synchronisationAngleDegrees.has_value());
    EXPECT_EQ(*e.value("synchronised"), shown(synchronised->distance));
    EXPECT_EQ(*e.value("unsynchronised"), shown(unsynchronised->distance));
    EXPECT_EQ(*e.value("angle"), shown(*unsynchronised->synchronisationAngleDegrees));
}

TEST_P(PageExample, ShowsWhatTheProgramShows) {
    const Example& e = GetParam();
    if (e.kind == "set") {
        checkSet(e);
    } else if (e.kind == "fold") {
        checkFolding(e);
    } else if (e.kind == "lead") {
        checkLeading(e);
    } else if (e.kind == "format") {
        checkFormat(e);
    } else if (e.kind == "loops") {
        checkLoops(e);
    } else if (e.kind == "harmonics") {
        checkHarmonics(e);
    } else if (e.kind == "power") {
        checkPower(e);
    } else if (e.kind == "curve") {
        checkCurve(e);
    } else if (e.kind == "two-ended") {
        checkTwoEnded(e);
    } else {
        FAIL() << "unknown kind of example " << e.kind;
    }
}

INSTANTIATE_TEST_SUITE_P(HelpPage, PageExample, ::testing::ValuesIn(pageExamples()),
                         [](const ::testing::TestParamInfo<Example>& row) {
                             std::string name = row.param.id;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
