// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comtrade/config.h"
#include "comtrade/record.h"
#include "comtrade/samples.h"

// What a record's status channels did (trip outputs, breaker contacts,
// element pickups), and when the recorder was triggered: the record's own
// account of the protection, beside what the analog channels show.

namespace trivane::analysis {

struct StatusChange {
    double seconds = 0.0;      ///< from the record's first sample
    std::uint64_t sample = 0;  ///< 1-based number of the sample that shows the new value
    std::size_t channel = 0;   ///< index into the configuration's status channels
    bool value = false;
};

/// Follows every status channel through a record's samples and keeps each
/// change of value, in record order (by sample, then by channel).
class StatusTracker {
public:
    explicit StatusTracker(std::size_t channels);

    void add(const comtrade::SampleBlock& block);

    /// Each channel's value at the first sample; empty before any sample.
    const std::vector<bool>& initial() const { return initial_; }
    const std::vector<StatusChange>& changes() const { return changes_; }
    /// The changes found since the last call, handed over: a reader that
    /// passes them on block by block holds only a block's worth, however
    /// often a channel chatters.
    std::vector<StatusChange> takeChanges() { return std::exchange(changes_, {}); }

private:
    std::size_t channels_;
    std::vector<bool> initial_;
    std::vector<bool> current_;
    std::vector<std::uint16_t> lastWords_;
    std::vector<StatusChange> changes_;
};

/// Each status channel's value at the first sample and every change after it.
struct StatusHistory {
    std::vector<bool> initial;
    std::vector<StatusChange> changes;
};

/// Every status change of the record, read from its data. Throws RecordError;
/// with `breaksOff`, data that breaks off after its first sample ends the
/// history there instead and the reason is put into `breaksOff`.
StatusHistory readStatusHistory(const comtrade::RecordSource& source,
                                std::string* breaksOff = nullptr);
std::vector<StatusChange> readStatusChanges(const comtrade::RecordSource& source);

/// The indices of the status channels called `names` (blanks around a name
/// ignored, letter case only where that is unambiguous), in the order asked.
/// Throws RecordError for a name the record does not have.
std::vector<std::size_t> statusChannelsNamed(const comtrade::RecordConfig& config,
                                             const std::string& file,
                                             const std::vector<std::string>& names);

}  // namespace trivane::analysis
