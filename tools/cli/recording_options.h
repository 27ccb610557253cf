// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/loop_impedance.h"
#include "analysis/zones.h"
#include "comtrade/config.h"
#include "formats/result_rows.h"
#include "recording/estimate_run.h"

// What the command line asks of a record, apart from the runs that answer it,
// so that the rows and the summary can each be run from it.

namespace trivane::cli {

/// What --recording writes: the windows' rows, the summary (--summary), the
/// status changes (--events), the loop impedances (--impedance), the spectra
/// (--harmonics), the power (--power) or the record again (--write-comtrade).
enum class RecordingMode { Rows, Summary, Events, Impedance, Harmonics, Power, Write };

struct RecordingRunOptions {
    RecordingMode mode = RecordingMode::Rows;
    std::string path;
    /// The code page of the record's text where it is not UTF-8 (--encoding).
    comtrade::TextOptions text;
    recording::EstimateSettings settings;
    RowFormat format = RowFormat::Text;
    int decimals = 2;
    /// The one window ending at (or last before) this time, as a single set.
    std::optional<double> at;
    /// With `at`, its phasor diagram; without, the timeline picture.
    std::string svgPath;
    /// The line, reference voltage and floors of --summary.
    analysis::EventSummarySettings summary;
    /// The status channels --events keeps; empty: all.
    std::vector<std::string> statusChannels;
    /// The ground loops' compensation as given (--k0, --re-rl and --xe-xl);
    /// empty: the line's, if it is given.
    std::optional<analysis::GroundCompensation> compensation;
    /// The zones whose entry times --summary adds and the R-X diagram draws.
    std::optional<analysis::ZoneSettings> zones;
    /// Where the R-X diagram goes (--rx-svg); empty: nowhere.
    std::string rxSvgPath;
    /// --harmonics: the analog channels (empty: all), one-cycle spectra at
    /// the step instead of the power-quality windows, the interharmonic
    /// subgroups, and the 150/180-cycle aggregates.
    std::vector<std::string> spectrumChannels;
    bool oneCycleSpectra = false;
    bool interharmonics = false;
    bool aggregate = false;
    /// --remote: the record of the line's other end, summarised beside this
    /// one; and where its first sample lies on this record's time, if given.
    std::string remotePath;
    std::optional<double> remoteOffsetSeconds;
    /// --write-comtrade: where the record is written, in which revision and
    /// data format (empty: the record's own, or BINARY where the revision has
    /// not that), and which channels (empty: all).
    std::string writePath;
    int writeRevision = 2013;
    std::optional<comtrade::DataFormat> writeFormat;
    std::vector<std::string> writeChannels;
};

}  // namespace trivane::cli
