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

/// The data breaks off after its first sample: cut short, or damaged at the
/// sample the message names. The samples handed out before it are sound, so
/// a reader may report what they show and say where the data stops.
class DataBreak : public RecordError {
public:
    using RecordError::RecordError;
};

}  // namespace trivane::comtrade
