// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace trivane::comtrade {

/// A record that cannot be read as it stands. The message names the file and
/// the configuration line or the data sample: "file:line: reason" or
/// "file: sample N: reason".
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    static RecordError atLine(const std::string& file, int line, const std::string& reason) {
        return RecordError(file + ":" + std::to_string(line) + ": " + reason);
    }
    static RecordError atSample(const std::string& file, std::uint64_t sample,
                                const std::string& reason) {
        return RecordError(file + ": sample " + std::to_string(sample) + ": " + reason);
    }
    static RecordError inFile(const std::string& file, const std::string& reason) {
        return RecordError(file + ": " + reason);
    }
};

}  // namespace trivane::comtrade
