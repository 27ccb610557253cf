#include "platform/posix_format.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <stdexcept>

namespace trivane::platform {
namespace {

// The C library's printf and scanf follow the thread's locale, which
// QApplication sets to the user's. A "C" locale_t installed for the duration
// of one call gives the POSIX conversions without touching other threads or
// the process-wide setting.
locale_t posixLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        throw std::runtime_error("the POSIX locale is not available");
    }
    return locale;
}

class ScopedPosixLocale {
public:
    ScopedPosixLocale() : previous_(uselocale(posixLocale())) {}
    ~ScopedPosixLocale() { uselocale(previous_); }
    ScopedPosixLocale(const ScopedPosixLocale&) = delete;
    ScopedPosixLocale& operator=(const ScopedPosixLocale&) = delete;

private:
    locale_t previous_;
};

const char* formatOf(PrintfConversion conversion) {
    switch (conversion) {
        case PrintfConversion::Fixed:
            return "%.*f%s";
        case PrintfConversion::Exponent:
            return "%.*e%s";
        case PrintfConversion::General:
            return "%.*g%s";
    }
    return "%.*g%s";
}

}  // namespace

std::string formatPosix(PrintfConversion conversion, int precision, double value,
                        std::string_view units) {
    const std::string unitsText(units);
    char buffer[kMaxFormattedLength + 1];
    const ScopedPosixLocale posix;
    // A value like 1e300 in fixed notation needs more than the buffer; the
    // text is cut, never written past its end.
    const int length = std::snprintf(buffer, sizeof buffer, formatOf(conversion), precision, value,
                                     unitsText.c_str());
    if (length < 0) {
        return {};
    }
    return std::string(
        buffer, std::min<std::size_t>(static_cast<std::size_t>(length), kMaxFormattedLength));
}

int scanPosixFloat(const std::string& text, float& out) {
    const ScopedPosixLocale posix;
    float value = 0.0F;
    const int converted = std::sscanf(text.c_str(), "%f", &value);
    if (converted == 1) {
        out = value;
    }
    return converted;
}

}  // namespace trivane::platform
