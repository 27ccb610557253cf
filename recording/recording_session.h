// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comtrade/held_samples.h"
#include "comtrade/record.h"
#include "recording/estimate_run.h"
#include "recording/held_windows.h"

namespace trivane::recording {

/// |I0|, |I1|, |I2| and the unbalance of one group over the record, NaN in
/// gaps, for the plot under the waveforms.
struct SequenceSeries {
    std::vector<double> seconds;
    std::vector<double> zero;
    std::vector<double> positive;
    std::vector<double> negative;
    std::vector<double> unbalance;
};

/// The frequency measured in each window over the record, NaN where none
/// is, and the frequency each window is estimated at, for a plot beside the
/// sequence series (at the same windows).
struct FrequencySeries {
    std::vector<double> seconds;
    std::vector<double> measuredHz;
    std::vector<double> estimatedHz;
};

/// One open record as a window shows it: the samples in the chosen values,
/// the chosen filter, the cursor and what is estimated there.
/// Every change that invalidates estimates recomputes them at once, so what
/// the window reads is always current. Not copyable: the analysis refers to
/// the record it was made for.
class RecordingSession {
public:
    /// Opens and reads the record at `path`, its text read as `text` says
    /// where it is not UTF-8. Throws RecordError.
    explicit RecordingSession(const std::string& path, const comtrade::TextOptions& text = {});
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    /// The record as its values are shown: in the chosen values, each unit
    /// with the prefix that goes with them (see setBasis).
    const comtrade::RecordSource& source() const { return shown_->source; }
    /// The configuration as read, with the ratios given here.
    const comtrade::RecordConfig& readConfig() const { return source_.config; }
    /// How the record's text was read.
    const comtrade::TextOptions& textOptions() const { return text_; }
    /// Whether phasors are estimated; where not, noPhasors() says why and
    /// the record's channels can only be shown as traces.
    bool estimates() const { return analysis_ != nullptr; }
    const std::string& noPhasors() const { return noPhasors_; }
    /// Only where estimates().
    const EstimateRun& analysis() const { return *analysis_; }
    const EstimateSettings& settings() const { return settings_; }
    /// Empty where no phasors are estimated.
    const std::vector<ChannelGroup>& groups() const;
    /// The samples as shown: in the chosen values, multiplied by √2 where
    /// they are taken as peaks that read RMS.
    const comtrade::HeldSamples& samples() const { return *samples_; }
    /// The samples as the estimates read them, before any √2, which they
    /// apply themselves: what an estimate over held samples takes.
    const comtrade::HeldSamples& estimatedSamples() const { return *base_; }

    PhasorFilter filter() const { return settings_.filter; }
    void setFilter(PhasorFilter filter);

    comtrade::ValueBasis basis() const { return settings_.basis; }
    /// Whether every channel of the groups has values in `basis`.
    bool offers(comtrade::ValueBasis basis) const;
    /// Shows the values in `basis`. Secondary values of a channel recorded in
    /// kV or kA (MV, MA) are in V or A, so that a secondary voltage reads
    /// 63.5 V rather than 0.0635 kV. A channel outside the groups that has
    /// no values in `basis` (a frequency, a direct voltage, a current given
    /// no ratio) is kept as recorded. Throws RecordError where a channel of
    /// a group has no such values.
    void setBasis(comtrade::ValueBasis basis);
    /// Whether `channel` is shown as recorded because it has no values in
    /// the chosen ones.
    bool keptAsRecorded(std::size_t channel) const;
    /// What takes `channel`'s recorded values (a·x + b, in its recorded unit)
    /// to those shown in `basis`, unit prefix included; empty where it has
    /// none there.
    std::optional<double> valueFactor(std::size_t channel, comtrade::ValueBasis basis) const;
    /// The step between two values of `channel` as shown; 0 where the data
    /// are floating-point numbers, which have no fixed step.
    double resolution(std::size_t channel) const;

    /// Whether the samples are taken as peaks that read RMS: the groups'
    /// samples, as held and as estimated, are multiplied by √2.
    bool rmsScaled() const { return settings_.rmsScaled; }
    /// Whether `channel`'s held samples are so multiplied.
    bool scalesChannel(std::size_t channel) const;
    void setRmsScaled(bool rmsScaled);

    PhaseRotation rotation() const { return settings_.rotation; }
    void setRotation(PhaseRotation rotation);

    /// The frequency every window is estimated at, as --frequency fixes it;
    /// empty: the record's, measured and followed where it departs from the
    /// declared one. Throws RecordError where the record cannot take it.
    const std::optional<double>& givenFrequency() const { return settings_.frequencyHz; }
    void setFrequency(std::optional<double> hz);

    /// The groups the user formed, each replacing the found groups of its
    /// quantity (those of the other quantity stay); both empty: all found
    /// again. Throws RecordError for a channel the record does
    /// not have, and leaves the session as it was.
    void setGroups(const std::optional<std::array<std::string, 3>>& voltages,
                   const std::optional<std::array<std::string, 3>>& currents);

    /// Gives analog channel `channel`, whose record gives no transformer
    /// ratio, the ratio `primary`:`secondary`, its recorded values being on
    /// the `recordedAs` side, so that it has primary and secondary values.
    /// Throws RecordError for a channel that has a ratio of its own or a
    /// ratio that is not positive.
    void giveRatio(std::size_t channel, double primary, double secondary,
                   comtrade::Scaling recordedAs);
    /// Whether the record gives `channel` no ratio of its own, so that one
    /// may be given.
    bool takesRatio(std::size_t channel) const;
    /// Whether `channel`'s ratio was given here rather than by the record.
    bool givenRatio(std::size_t channel) const { return givenRatio_.at(channel); }

    /// Where the record's data breaks off and why; empty for a whole record.
    const std::string& breaksOff() const { return samples_->breaksOff; }

    /// The sample the cursor's window ends at.
    std::size_t cursor() const { return cursor_; }
    double cursorSeconds() const { return samples_->seconds[cursor_]; }
    /// Moves the cursor to `index`, kept within the record.
    void setCursor(std::size_t index);
    /// The sample nearest `seconds`.
    std::size_t sampleNearest(double seconds) const;
    /// The cursor moved by `cycles` of the nominal frequency, to the nearest sample.
    std::size_t cycleStep(int cycles) const;
    /// The first sample whose window is whole.
    std::size_t firstWholeWindow() const { return firstWhole_; }

    /// One entry per group for the cursor's window.
    const std::vector<GroupWindow>& atCursor() const { return atCursor_; }
    /// The cursor's window in other values, for the calculator's bounds.
    std::optional<WindowValues> atCursorIn(comtrade::ValueBasis basis, std::size_t group) const;
    /// Seconds one window spans; 0 where no phasors are estimated.
    double windowSeconds() const;

    const SequenceSeries& sequence(std::size_t group) const { return series_.at(group); }
    /// Empty where no phasors are estimated.
    const FrequencySeries& frequencySeries() const { return frequencySeries_; }

private:
    /// With `tracesOnly`, settings the record cannot be estimated under
    /// leave it shown as traces, with the reason, instead of failing.
    void analyse(bool tracesOnly);
    void analyseWith(const EstimateSettings& changed);
    using HeldKey = std::pair<comtrade::ValueBasis, bool>;
    /// Estimates again without the held samples `stale` picks, and with
    /// `ratiosChanged` without the record as shown in primary and secondary
    /// values.
    void analyseAfresh(const std::function<bool(const HeldKey&)>& stale, bool ratiosChanged);
    /// The record as shown in one of the values: units converted with the
    /// values, and the channels without values there kept as recorded.
    struct Shown {
        comtrade::RecordSource source;
        std::vector<bool> kept;
    };
    /// Made once per values asked for, until a ratio is given: what refers
    /// to the record as shown (source()) stays valid while they are.
    const Shown& shownIn(comtrade::ValueBasis basis) const;
    /// The samples of `shown` (sourceIn of `basis`), the channels `scaled`
    /// multiplied by √2; held once per values and scaling asked for.
    const comtrade::HeldSamples& samplesIn(comtrade::ValueBasis basis,
                                           const comtrade::RecordSource& shown,
                                           const std::vector<bool>& scaled) const;

    comtrade::RecordSource source_;
    comtrade::TextOptions text_;
    mutable std::map<comtrade::ValueBasis, std::unique_ptr<Shown>> shownIn_;
    /// What source() gives, and what the analysis refers to.
    const Shown* shown_ = nullptr;
    std::vector<bool> scaled_;
    /// The analog channels given a ratio here rather than by the record.
    std::vector<bool> givenRatio_;
    EstimateSettings settings_;
    std::string noPhasors_;
    std::unique_ptr<EstimateRun> analysis_;
    // Held once per values and scaling asked for: switching back and forth
    // reads nothing.
    mutable std::map<HeldKey, std::unique_ptr<comtrade::HeldSamples>> held_;
    const comtrade::HeldSamples* samples_ = nullptr;
    const comtrade::HeldSamples* base_ = nullptr;
    std::unique_ptr<HeldWindows> windows_;
    std::vector<SequenceSeries> series_;
    FrequencySeries frequencySeries_;
    std::size_t firstWhole_ = 0;
    std::size_t cursor_ = 0;
    std::vector<GroupWindow> atCursor_;
};

}  // namespace trivane::recording
