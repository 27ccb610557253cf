/*
 * Converts a phasor typed on the command line to magnitude and degrees. An '@' selects the polar
 * form, whose two numbers are kept as read; other text is split at the first 'j' into real and
 * imaginary parts and converted. Failures in either form end in one exception type that quotes the
 * whole argument. The same parser decides which dash-led arguments are phasors and get a zero
 * inserted.
 */
#include "tools/cli/phasor_argument.h"

#include <cmath>

#include "tools/cli/number_text.h"

namespace trivane::cli {
namespace {

constexpr double kPi = 3.141592653589793;

[[noreturn]] void reject(std::string_view argument, std::string_view reason) {
    throw PhasorSyntaxError(quoteForMessage(argument) + " is not a phasor: " + std::string(reason));
}

double partOf(std::string_view argument, std::string_view part, std::string_view partName) {
    const NumberRead read = readNumber(part);
    if (read.status != NumberStatus::Ok) {
        reject(argument, std::string(partName) + " " + quoteForMessage(part) + " " +
                             std::string(describeProblem(read.status)));
    }
    return read.value;
}

Phasor fromRectangular(std::string_view argument, double re, double im) {
    const double magnitude = std::hypot(re, im);
    // Two finite parts can still overflow together: 1.5e308 and 1.5e308 give about 2.1e308, beyond
    // a double.
    if (!std::isfinite(magnitude)) {
        reject(argument, "its magnitude is out of range");
    }
    if (magnitude == 0.0) {
        return {};  // atan2 of a signed zero would give ±180
    }
    return {magnitude, std::atan2(im, re) * 180.0 / kPi};
}

}  // namespace

Phasor parsePhasor(std::string_view text) {
    constexpr std::string_view kForms = "write magnitude@degrees (10@-120) or re+jim (12+j24)";
    if (text.empty()) {
        reject(text, "it is empty; " + std::string(kForms));
    }
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        const double magnitude = partOf(text, text.substr(0, at), "the magnitude");
        const double angle = partOf(text, text.substr(at + 1), "the angle");
        return {magnitude, angle};
    }
    const auto j = text.find('j');
    if (j == std::string_view::npos) {
        const NumberRead real = readNumber(text);
        // Text that is no number at all gets the list of forms; one that is too large or not
        // finite goes on to partOf, which reads it again and names that problem.
        if (real.status == NumberStatus::NotANumber) {
            reject(text, kForms);
        }
        return fromRectangular(text, partOf(text, text, "the real part"), 0.0);
    }
    std::string_view realText = text.substr(0, j);
    double imaginarySign = 1.0;
    // In "12+j24" this is "12+": the last character is the sign of the imaginary part, the rest is
    // the real part. For "-j2" only the sign is there, so the real part becomes 0.
    if (!realText.empty()) {
        const char sign = realText.back();
        if (sign != '+' && sign != '-') {
            reject(text, "write the imaginary part after +j or -j, as in 12+j24");
        }
        imaginarySign = sign == '-' ? -1.0 : 1.0;
        realText.remove_suffix(1);
    }
    const std::string_view imaginaryText = text.substr(j + 1);
    // readNumber would accept a sign here, and "12+j-24" would then carry two.
    if (imaginaryText.empty() || imaginaryText.front() == '+' || imaginaryText.front() == '-') {
        reject(text, "write the imaginary part after +j or -j, as in 12+j24");
    }
    const double re = realText.empty() ? 0.0 : partOf(text, realText, "the real part");
    const double im = imaginarySign * partOf(text, imaginaryText, "the imaginary part");
    return fromRectangular(text, re, im);
}

std::vector<std::string> shieldNegativePhasors(std::vector<std::string> arguments) {
    for (std::string& argument : arguments) {
        if (argument.size() < 2 || argument[0] != '-' ||
            (argument[1] != 'j' && argument[1] != '.')) {
            continue;
        }
        try {
            parsePhasor(argument);
        } catch (const PhasorSyntaxError&) {
            continue;  // an option, or a mistake the option parser will name
        }
        // The zero goes in front of "-j2" but after the minus of "-.5@30", since "0-.5" would not
        // read as a number.
        argument.insert(argument[1] == 'j' ? 0 : 1, 1, '0');
    }
    return arguments;
}

}  // namespace trivane::cli
