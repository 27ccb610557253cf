// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/phasor_text.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>

#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"

namespace trivane {
namespace {

using comtrade::quoteForMessage;

constexpr std::string_view kMinusSign = "\u2212";
constexpr std::string_view kAngleSign = "\u2220";
constexpr std::string_view kDegreeSign = "\u00B0";
constexpr std::string_view kForms =
    "write magnitude@degrees (10@-120, 10\u2220-120, 10<-120) or re+jim (12+j24, 12+24i)";
constexpr std::string_view kImaginaryForm =
    "write the imaginary part as +j24 or +24i after the real part, as in 12+j24";

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The number core, on text that holds only ASCII signs and points.
NumberRead readPlainNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars would take the sign after the "+" as its own.
        if (!text.empty() && text.front() == '-') {
            return {};
        }
    }
    NumberRead read;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = numberFromChars(text.data(), end, read.value);
    if (text.empty() || stop != end) {
        return {};
    }
    if (error == std::errc::result_out_of_range) {
        read.status = NumberStatus::OutOfRange;
    } else if (error != std::errc{}) {
        read.status = NumberStatus::NotANumber;
    } else if (!std::isfinite(read.value)) {
        read.status = NumberStatus::NotFinite;
    } else {
        read.status = NumberStatus::Ok;
    }
    return read;
}

// `text` with every "−" as "-", "∠" and "<" as "@", and with a decimal comma
// as ".", so that one grammar reads every way of writing.
std::string toPlainSigns(std::string_view text, NumberSyntax syntax) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(kMinusSign)) {
            plain += '-';
            i += kMinusSign.size();
        } else if (rest.starts_with(kAngleSign)) {
            plain += '@';
            i += kAngleSign.size();
        } else {
            const char c = text[i++];
            plain += c == '<' ? '@' : (c == ',' && syntax.decimalComma ? '.' : c);
        }
    }
    return plain;
}

[[noreturn]] void reject(std::string_view text, std::string_view reason) {
    throw PhasorSyntaxError(quoteForMessage(text) + " is not a phasor: " + std::string(reason));
}

double partOf(std::string_view text, std::string_view part, std::string_view partName) {
    const NumberRead read = readPlainNumber(part);
    if (read.status != NumberStatus::Ok) {
        reject(text, std::string(partName) + " " + quoteForMessage(part) + " " +
                         std::string(describeProblem(read.status)));
    }
    return read.value;
}

Phasor rectangularPhasor(std::string_view text, double re, double im) {
    const auto phasor = fromRectangular(re, im);
    if (!phasor) {
        reject(text, "its magnitude is out of range");
    }
    return *phasor;
}

bool isImaginaryUnit(char c) {
    return c == 'j' || c == 'i';
}

Phasor readRectangular(std::string_view text, std::string_view plain) {
    // A whole real number, or a word such as "inf" that names its own problem.
    if (readPlainNumber(plain).status != NumberStatus::NotANumber) {
        return rectangularPhasor(text, partOf(text, plain, "the real part"), 0.0);
    }
    // The real part ends at the first sign that is neither leading nor an
    // exponent's.
    std::size_t split = std::string_view::npos;
    for (std::size_t k = 1; k < plain.size(); ++k) {
        if ((plain[k] == '+' || plain[k] == '-') && plain[k - 1] != 'e' && plain[k - 1] != 'E') {
            split = k;
            break;
        }
    }
    std::string_view realText;
    std::string_view imaginaryTerm = plain;
    double imaginarySign = 1.0;
    if (split != std::string_view::npos) {
        realText = plain.substr(0, split);
        imaginarySign = plain[split] == '-' ? -1.0 : 1.0;
        imaginaryTerm = plain.substr(split + 1);
    } else if (!plain.empty() && (plain.front() == '+' || plain.front() == '-')) {
        imaginarySign = plain.front() == '-' ? -1.0 : 1.0;
        imaginaryTerm.remove_prefix(1);
    }

    std::string_view imaginaryText;
    if (!imaginaryTerm.empty() && isImaginaryUnit(imaginaryTerm.front())) {
        imaginaryText = imaginaryTerm.substr(1);
    } else if (!imaginaryTerm.empty() && isImaginaryUnit(imaginaryTerm.back())) {
        imaginaryText = imaginaryTerm.substr(0, imaginaryTerm.size() - 1);
    } else if (split == std::string_view::npos) {
        reject(text, kForms);
    } else {
        reject(text, kImaginaryForm);
    }
    if (imaginaryText.empty() || imaginaryText.front() == '+' || imaginaryText.front() == '-') {
        reject(text, kImaginaryForm);
    }
    const double re = realText.empty() ? 0.0 : partOf(text, realText, "the real part");
    const double im = imaginarySign * partOf(text, imaginaryText, "the imaginary part");
    return rectangularPhasor(text, re, im);
}

}  // namespace

std::optional<Phasor> fromRectangular(double re, double im) {
    const double magnitude = std::hypot(re, im);
    if (!std::isfinite(magnitude)) {
        return std::nullopt;
    }
    if (magnitude == 0.0) {
        return Phasor{};  // atan2 of a signed zero would give ±180
    }
    return Phasor{magnitude, std::atan2(im, re) * 180.0 / std::numbers::pi};
}

NumberRead readNumber(std::string_view text, NumberSyntax syntax) {
    // Most numbers come from files of plain ASCII: no copy for them.
    if (isAscii(text) && !(syntax.decimalComma && text.find(',') != std::string_view::npos)) {
        return readPlainNumber(text);
    }
    const std::string plain = toPlainSigns(text, syntax);
    // A phasor sign makes it no number, even where "<" became "@".
    return readPlainNumber(plain);
}

std::string_view describeProblem(NumberStatus status) {
    switch (status) {
        case NumberStatus::Ok:
            return "is a number";
        case NumberStatus::NotANumber:
            return "is not a number";
        case NumberStatus::NotFinite:
            return "is not finite";
        case NumberStatus::OutOfRange:
            return "is out of range";
    }
    return "is not a number";
}

Phasor parsePhasor(std::string_view text, NumberSyntax syntax) {
    if (text.empty()) {
        reject(text, "it is empty; " + std::string(kForms));
    }
    const std::string plain = toPlainSigns(text, syntax);
    if (const auto at = plain.find('@'); at != std::string::npos) {
        std::string_view angleText = std::string_view(plain).substr(at + 1);
        if (angleText.ends_with(kDegreeSign)) {
            angleText.remove_suffix(kDegreeSign.size());
        }
        const double magnitude =
            partOf(text, std::string_view(plain).substr(0, at), "the magnitude");
        const double angle = partOf(text, angleText, "the angle");
        return {magnitude, angle};
    }
    return readRectangular(text, plain);
}

}  // namespace trivane
