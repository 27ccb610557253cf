// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/config.h"
#include "comtrade/samples.h"
#include "engine/sequence_components.h"
#include "engine/set_figures.h"
#include "recording/estimation.h"
#include "recording/frequency_meter.h"
#include "recording/groups.h"

// What one window of a record says about a group, and how the windows are put
// together from the samples: which channels the estimator follows, and which
// of its phasors make each group's window and the reference. The streaming
// pass over a file and a record held in memory both assemble their windows
// here, so that they cannot differ.
//
// The rules a window is held to live here too: each channel's skew turned
// back and the √2 of RMS-scaled samples put back; a window that misses the
// estimator's accuracy bound (too few samples per cycle, two samples sharing
// a timestamp) is a gap with its reason; a group with no signal keeps its
// magnitudes but not its ratios; and a reference without signal hands the
// angles over to the next live channel.
//
// No signal: a group's largest phase (RMS) is not above the larger of
//  - kNoSignalSteps steps of its channels' a factor (in the values asked for),
//    for the integer formats, whose steps are all a record can resolve, and
//  - kNoSignalShare of the largest sample the group has reached so far,
//    which catches the noise of an opened line in any format.
// Both come from what the record holds up to the window's end, so a streamed
// and a held record give every window alike.
//
// Each window's frequency is measured (FrequencyMeter) where the settings
// ask; where they also ask to follow it, a window whose frequency departs
// from the declared one by more than the band is estimated at its own
// frequency, one whose frequency is not measured at the frequency the
// settings give, and any other at the declared frequency, exactly as if
// nothing were measured.

namespace trivane::recording {

/// What one window says about one group.
struct WindowValues {
    std::array<Phasor, 3> phases;  ///< RMS magnitude, degrees from the reference
    /// I0, I1, I2 with their ratios, and the other unbalance figures, as the
    /// engine gives them for a set of phasors.
    SetFigures figures;
    /// The group's largest phase is below what the record can resolve: the
    /// magnitudes stand, but the ratios of noise mean nothing and are empty.
    bool noSignal = false;
};

/// Why a window has no values.
enum class GapReason {
    None,
    MissingData,    ///< a sample of the group is missing
    TooFewSamples,  ///< the samples lie too far apart for the accuracy bound
    SharedInstant,  ///< two samples share one timestamp
};

struct GroupWindow {
    double seconds = 0.0;   ///< the window's end, from the record's first sample
    std::size_t group = 0;  ///< index into the analysis' groups
    /// Empty in a gap, and where no whole window ends yet.
    std::optional<WindowValues> values;
    GapReason gap = GapReason::None;  ///< why values is empty
    /// At the window's widest sample spacing; set where gap is TooFewSamples.
    double samplesPerCycle = 0.0;
    /// The analog channel the angles are measured from: the reference, or
    /// where that has no signal, the channel that stands in for it.
    std::size_t reference = 0;
    /// The group's no-signal level (RMS) at this window, as noSignal is
    /// judged by; what a figure formed from its phasors is held to as well.
    double noSignalFloor = 0.0;
    /// The window's frequency, the same for every group of one window.
    FrequencyReading frequency;
    /// The frequency the window is estimated at (0 where no window ends).
    double estimatedHz = 0.0;
};

/// What a gap's reason is, said once for a report: "their samples lie ...",
/// at the frequency the window is estimated at (`frequencyHz` where it says
/// none). Empty for MissingData, which needs no more than the gap itself.
std::string gapReasonText(const GroupWindow& window, PhasorFilter filter, double frequencyHz);

/// The figures of three phasors under the recording rules: a component below
/// 1e-9 of the largest phase is zero, whatever the unit. With a no-signal
/// floor, a largest phase not above it leaves the ratios empty (noSignal).
WindowValues componentsOf(const std::array<Phasor, 3>& phases, PhaseRotation rotation,
                          std::optional<double> noSignalFloor = std::nullopt);

/// One group's window from its three estimated phasors (RMS, complex): angles
/// measured from `reference` (exactly 0 for the phase that is the reference
/// channel itself, `referencePhase`; 0 for every phase where the reference is
/// zero or not finite), then componentsOf. Empty (a gap) where a phasor is
/// not finite.
std::optional<WindowValues> windowValuesOf(const std::array<std::complex<double>, 3>& phases,
                                           std::complex<double> reference,
                                           std::optional<std::size_t> referencePhase,
                                           PhaseRotation rotation,
                                           std::optional<double> noSignalFloor = std::nullopt);

/// Which of a group's phases (its channels, or estimator slots) is the
/// reference, if one is.
std::optional<std::size_t> referencePhaseOf(const std::array<std::size_t, 3>& groupChannels,
                                            std::size_t referenceChannel);

/// Whether each window's frequency is measured, and what is done with it.
struct FrequencyTracking {
    bool measure = false;
    /// Estimate each window at its frequency where that departs from
    /// declaredHz by more than band.
    bool follow = false;
    /// The frequency the record declares, or the one given in its place:
    /// what readings are held to.
    double declaredHz = 50.0;
    /// The share of declaredHz a window's frequency may depart from it and
    /// the window still meet the accuracy bound at declaredHz.
    double band = 0.002;
};

/// How the windows are estimated and what the values pushed are.
struct AssemblySettings {
    PhaseRotation rotation = PhaseRotation::ABC;
    PhasorFilter filter = PhasorFilter::FullCycle;
    /// The values pushed: which side of the transformers, for the size of a
    /// channel's step.
    comtrade::ValueBasis basis = comtrade::ValueBasis::AsRecorded;
    /// The values pushed are the record's divided by √2.
    bool rmsScaled = false;
    double frequencyHz = 50.0;
    /// As PhasorEstimator takes it.
    double samplesPerCycle = 0.0;
    /// The most samples the record can bring, which bounds the room taken.
    std::uint64_t mostSamples = std::numeric_limits<std::uint64_t>::max();
    FrequencyTracking tracking;
};

class WindowAssembly {
public:
    static constexpr double kNoSignalSteps = 10.0;
    static constexpr double kNoSignalShare = 1e-3;

    /// The largest |value| of each of channels() so far; NaN is passed over.
    using Peaks = std::vector<double>;

    /// Windows of `groups` of the record `config` describes, with angles from
    /// the analog channel `referenceChannel`.
    WindowAssembly(const comtrade::RecordConfig& config, const std::vector<ChannelGroup>& groups,
                   std::size_t referenceChannel, const AssemblySettings& settings);

    /// The analog channels the windows need, each once, the reference first,
    /// in the order their values go to push() and append().
    const std::vector<std::size_t>& channels() const { return channels_; }

    /// Appends one sample; `values` holds one value per entry of channels().
    void push(double seconds, const double* values);
    /// Appends `count` samples; `values[k]` points at channels()[k]'s values.
    void append(const double* seconds, const double* const* values, std::size_t count);

    /// Peaks of no samples.
    Peaks noPeaks() const { return Peaks(channels_.size(), 0.0); }
    /// Takes `count` values of channels()[slot] into `peaks`.
    static void notePeaks(Peaks& peaks, std::size_t slot, const double* values, std::size_t count);
    /// Takes the peaks of samples before the first one pushed, where the
    /// pushing starts part way into a record.
    void notePeaksBefore(const Peaks& before);

    /// Whether a whole window ends at the newest sample.
    bool ready() const { return estimator_.ready(); }

    /// Every group's window ending at the newest sample, taken to be at
    /// `seconds`, in the groups' order. Values are empty in a gap, and where
    /// no whole window ends there yet.
    const std::vector<GroupWindow>& windowsAt(double seconds);

    /// Seconds one window spans.
    double windowSeconds() const { return estimator_.windowSeconds(); }

    /// Seconds of samples before a window's end that its values and its
    /// frequency draw on: pushing the samples from that long before (and
    /// SampleHistory::kNodesBefore more) gives the window the whole record's
    /// stream gives there.
    double historySeconds() const { return estimator_.keptSeconds(); }

    /// The frequency of the window ending at the newest sample alone, where
    /// the settings measure it (no reading otherwise).
    FrequencyReading frequencyReading();

    /// The magnitude (RMS) at or below which group `group` has no signal,
    /// from the samples pushed so far.
    double noSignalFloor(std::size_t group) const;

private:
    class Cycles;
    double slotFloor(std::size_t slot) const;
    std::size_t liveReferenceSlot() const;
    std::complex<double> turnAt(std::size_t slot, double frequencyHz) const;
    /// The frequency a window of `reading` is estimated at.
    double frequencyFor(const FrequencyReading& reading) const;

    PhaseRotation rotation_;
    PhasorFilter filter_;
    double frequencyHz_;
    FrequencyTracking tracking_;
    std::vector<std::size_t> channels_;
    std::vector<std::array<std::size_t, 3>> groupSlots_;
    /// Per slot: skew turned back and the √2 of RMS-scaled samples.
    std::vector<std::complex<double>> turns_;
    /// Per slot: the channel's skew in seconds.
    std::vector<double> skews_;
    /// Per slot: one step of the channel, in the values estimated (0: none).
    std::vector<double> steps_;
    /// Per slot: the first group it belongs to, or the number of groups.
    std::vector<std::size_t> groupOf_;
    /// The slots in the record's channel order, from the reference on.
    std::vector<std::size_t> standInOrder_;
    double scale_ = 1.0;
    Peaks peaks_;
    PhasorEstimator estimator_;
    std::vector<std::complex<double>> phasors_;
    std::vector<GroupWindow> windows_;
    std::optional<FrequencyMeter> meter_;
};

}  // namespace trivane::recording
