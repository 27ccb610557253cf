// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/config.h"
#include "engine/sequence_components.h"

// Writes COMTRADE records of known content for the tests: any revision, data
// format and the quirks real writers show, so that each reading and each
// estimate can be checked against what went in.

namespace trivane::recording::testing {

struct WriterChannel {
    std::string name;
    std::string phase;
    std::string unit = "A";
    double a = 1.0;
    double b = 0.0;
    double primary = 1.0;
    double secondary = 1.0;
    char scaling = 'P';  ///< ' ' writes the flag blank
    double skewMicroseconds = 0.0;
    double minimum = -32767;  ///< the raw range
    double maximum = 32767;
    std::string circuit = "LINE1";  ///< the circuit (ccbm) field
};

struct WriterOptions {
    int revision = 2013;
    comtrade::DataFormat format = comtrade::DataFormat::Binary32;
    bool combined = false;       ///< one .cff instead of .cfg + .dat
    bool crlf = false;           ///< CR LF line ends
    bool crOnly = false;         ///< CR line ends, as old Mac files have them
    bool eofByte = false;        ///< a trailing 0x1A after the data
    std::string trailing;        ///< bytes after the data (and after eofByte's)
    std::size_t padToBlock = 0;  ///< zero bytes up to a multiple of this size
    bool blankOffset = false;    ///< write b = 0 as an empty field
    bool omitYear = false;       ///< station line without a revision (1991)
    bool latin1Station = false;
    bool nanoseconds = false;           ///< 2013 nanosecond start time
    bool byteOrderMark = false;         ///< a UTF-8 byte-order mark before the configuration
    bool utf16 = false;                 ///< the configuration in UTF-16 (little-endian, marked)
    bool upperCaseConfig = false;       ///< STEM.CFG beside stem.dat
    bool dateMonthFirst = false;        ///< dates mm/dd/yyyy whatever the revision
    bool blankStartTime = false;        ///< the start time line left blank (",")
    bool trailingComma = false;         ///< text sample lines end in a comma
    bool fractionalTimestamps = false;  ///< text timestamps written with ".5"
    double timeMultiplier = 1.0;
    double frequency = 50.0;
    /// Written in the revision's place on the station line where not empty
    /// ("2001"); the lines keep the layout of `revision`.
    std::string revisionYear;
    /// The station name's bytes where not empty, in whatever code page.
    std::string station;
    /// The start and trigger lines as written where not empty (".447000").
    std::string startLine;
    std::string triggerLine;
    /// The section markers of a combined file: CFG, INF, HDR and DAT, each
    /// a format with %s for the format word and %z for the byte count
    /// ("--- file type: DAT %s: %z ---"); empty: the standard ones.
    std::array<std::string, 4> markers;
    /// Bytes of the .hdr beside the .cfg (or the HDR section); empty: none.
    std::string header;
    /// Seconds the start and trigger times are moved by from 2011-03-24
    /// 12:30:00, as another recorder's clock would have them.
    double clockSeconds = 0.0;
    std::string timeCode = "+1h";  ///< also the local code
    /// Empty: nrates = 0, the samples timed by their timestamps.
    std::vector<comtrade::RateSection> rates;
};

struct WriterRecord {
    std::vector<WriterChannel> analog;
    std::vector<std::string> status;
    /// Per sample, per analog channel, in the recorded units; NaN = missing.
    /// writeRecord replaces them with what the file holds after rounding.
    std::vector<std::vector<double>> values;
    std::vector<std::vector<int>> statusValues;
    std::vector<std::int64_t> timestamps;  ///< raw, one per sample
};

/// Timestamps (microseconds) that agree with `rates`, as a sound writer's do.
void stampByRates(WriterRecord& record, const std::vector<comtrade::RateSection>& rates);

/// The times of a record in separate segments: each rate section's samples
/// at its rate, the section starting `gapsBefore[k]` seconds after where the
/// one before it ends (0 where none is given, and for the first); for
/// sineRecord, whose timestamps then jump as such a writer's do.
std::vector<double> segmentTimes(const std::vector<comtrade::RateSection>& rates,
                                 const std::vector<double>& gapsBefore);

/// Writes `stem`.cfg + .dat (or .cff) into `dir` and returns the path to open.
std::string writeRecord(const std::string& dir, const std::string& stem, WriterRecord& record,
                        const WriterOptions& options);

/// A fault-like record: balanced voltages VA, VB, VC throughout; currents IA,
/// IB, IC balanced until `faultAt`, then `currentAfter` with a decaying DC
/// offset on each phase; a status channel TRIP set from the fault on.
struct FaultScenario {
    double frequency = 50.0;
    double rate = 1000.0;
    double seconds = 0.5;
    double faultAt = 0.1;
    std::array<Phasor, 3> voltage{{{63.5, 0.0}, {63.5, -120.0}, {63.5, 120.0}}};
    std::array<Phasor, 3> currentBefore{{{1.0, -30.0}, {1.0, -150.0}, {1.0, 90.0}}};
    std::array<Phasor, 3> currentAfter{{{12.0, -80.0}, {1.5, -160.0}, {1.2, 95.0}}};
    double dcShare = 0.8;  ///< offset at the fault, as a share of the phase's peak
    double dcTauSeconds = 0.01;
};

/// The scenario's samples, with channel scaling that suits `format`.
WriterRecord faultRecord(const FaultScenario& scenario, comtrade::DataFormat format);

/// One three-phase group of a WaveScenario: channels named prefix + V or I +
/// A, B, C (kV or kA), one set of phasors per stretch.
struct WaveGroup {
    std::string prefix;  ///< before the quantity letter: "" or "L2 "
    bool voltage = false;
    std::vector<std::array<Phasor, 3>> phasors;
    /// The channels' transformer fields (ratings, volts or amperes) and
    /// scaling, and their circuit.
    double primary = 1.0;
    double secondary = 1.0;
    char scaling = 'P';
    std::string circuit = "LINE1";
};

/// Changes a WaveScenario's value of `phase` of `group` at `seconds` (the
/// steady sines and offsets): called for every value in sample order, so
/// that it may keep a state (a CT's flux).
using WaveBend =
    std::function<double(std::size_t group, std::size_t phase, double seconds, double value)>;

/// Where a stretch of a WaveScenario starts, and how its currents begin.
struct Stretch {
    double fromSeconds = 0.0;
    /// Each current goes on from where it was, the difference decaying with
    /// the scenario's offsetTau, as in an inductive circuit at a fault's
    /// inception; otherwise it steps (a breaker opening at the instant).
    bool continuous = false;
};

/// Records of steady sines that change at known instants: faults of any
/// kind on any groups, sags, the breaker opening, status channels that
/// toggle at known samples.
struct WaveScenario {
    double frequency = 50.0;
    double rate = 1000.0;
    double seconds = 0.4;
    std::vector<Stretch> stretches{{0.0, false}};
    double offsetTau = 0.03;
    std::vector<WaveGroup> groups;
    std::vector<std::string> status;
    /// Per status channel, the 0-based samples at which it changes value
    /// (every channel starts at 0).
    std::vector<std::vector<std::size_t>> toggles;
    /// Applied to every value, if set: inrush lobes, a transient, a CT.
    WaveBend bend;
};

/// A current transformer that saturates: it passes the primary current
/// while the flux it has built (the current's integral since `fromSeconds`)
/// stays within what it was at `saturatesAtSeconds`, and nothing while the
/// current would drive it further. Before `fromSeconds` it passes all.
class SaturatingCt {
public:
    SaturatingCt(double fromSeconds, double saturatesAtSeconds, double sampleSeconds);
    double pass(double seconds, double primary);
    /// The first time it passed less than the primary current.
    std::optional<double> firstCut() const { return firstCut_; }

private:
    double from_;
    double saturatesAt_;
    double step_;
    double flux_ = 0.0;
    double limit_ = -1.0;
    std::optional<double> firstCut_;
};

/// The scenario's samples, with channel scaling that suits `format`.
WriterRecord waveRecord(const WaveScenario& scenario, comtrade::DataFormat format);

/// Steady sines of known RMS phasors, one channel each, at `frequency`.
struct SineChannel {
    WriterChannel channel;
    Phasor phasor;
    /// Where the recorder takes this channel's samples later than their time
    /// says (what the channel's skew describes).
    double lateSeconds = 0.0;
};

/// The phasors the tests take as a feeder's currents: IA 100∠0, IB 100∠−120,
/// IC 50∠120 A, whose I1 is 83.33, I2 16.67 and unbalance 20 %.
std::vector<SineChannel> unbalancedCurrents();

/// Samples of `channels` at `times` (seconds; the timestamps are their
/// microseconds), scaled as `format` suits: the a factor gives `steps` steps
/// to the largest peak in the integer formats.
WriterRecord sineRecord(const std::vector<SineChannel>& channels, double frequency,
                        const std::vector<double>& times, comtrade::DataFormat format,
                        double steps = 30000.0);

/// A channel of any waveform: its recorded value at `t` seconds.
struct WaveformChannel {
    WriterChannel channel;
    std::function<double(double)> value;
};

/// Samples of `channels` at `times`, scaled as sineRecord scales them: the
/// a factor gives `steps` steps to the largest value in the integer formats.
WriterRecord waveformRecord(const std::vector<WaveformChannel>& channels,
                            const std::vector<double>& times, comtrade::DataFormat format,
                            double steps = 30000.0);

/// One sine of a waveform: RMS, degrees at t = 0.
struct Tone {
    double frequency = 50.0;
    double rms = 0.0;
    double angleDegrees = 0.0;
};

/// The sum of `tones`, as a waveform.
std::function<double(double)> tonesOf(std::vector<Tone> tones);

/// `count` times `1 / rate` apart from 0.
std::vector<double> evenTimes(double rate, std::size_t count);

/// How a record's sines run where they do not keep to one frequency: a
/// frequency that ramps, one harmonic, an envelope that decays.
struct DriftingTone {
    double frequency = 50.0;       ///< Hz at t = 0
    double rampHzPerSecond = 0.0;  ///< the frequency's steady change
    double rampFromSeconds = 0.0;  ///< when it starts
    int harmonic = 0;              ///< the harmonic's order; 0: none
    double harmonicShare = 0.0;    ///< its RMS as a share of the fundamental's
    double decaySeconds = 0.0;     ///< the envelope's time constant; 0: steady

    /// Hz at `t`.
    double hzAt(double t) const {
        return frequency + rampHzPerSecond * std::max(t - rampFromSeconds, 0.0);
    }
    /// The envelope at `t`, 1 at 0.
    double envelopeAt(double t) const {
        return decaySeconds > 0.0 ? std::exp(-t / decaySeconds) : 1.0;
    }
    /// The fundamental's phase at `t`, from 0 at 0 (radians).
    double phaseAt(double t) const {
        constexpr double pi = 3.141592653589793;
        const double ramped = std::max(t - rampFromSeconds, 0.0);
        return 2.0 * pi * frequency * t + pi * rampHzPerSecond * ramped * ramped;
    }
};

/// The waveform of the RMS phasor `p` under `tone`: the fundamental at
/// √2·|p|·cos(θ(t) + angle), the harmonic n at n times its phase, as a
/// balanced set's harmonics turn.
inline double instantaneous(const Phasor& p, const DriftingTone& tone, double t) {
    constexpr double pi = 3.141592653589793;
    const double angle = p.angleDegrees * pi / 180.0;
    const double theta = tone.phaseAt(t);
    double x = std::cos(theta + angle);
    if (tone.harmonic > 0) {
        x += tone.harmonicShare * std::cos(tone.harmonic * (theta + angle));
    }
    return std::sqrt(2.0) * p.magnitude * tone.envelopeAt(t) * x;
}

/// As sineRecord, the sines running as `tone` says.
WriterRecord toneRecord(const std::vector<SineChannel>& channels, const DriftingTone& tone,
                        const std::vector<double>& times, comtrade::DataFormat format,
                        double steps = 30000.0);

/// VA, VB, VC of 63.5 V, a balanced A-B-C set, and the feeder currents the
/// tests know (unbalancedCurrents).
std::vector<SineChannel> balancedVoltagesAndCurrents();

/// The RMS phasor value of `p` as the waveform √2·|p|·cos(ωt + angle).
inline double instantaneous(const Phasor& p, double frequency, double t) {
    constexpr double pi = 3.141592653589793;
    return std::sqrt(2.0) * p.magnitude *
           std::cos(2.0 * pi * frequency * t + p.angleDegrees * pi / 180.0);
}

// Records of the feeder currents the tests know (IA 100∠0, IB 100∠−120,
// IC 50∠120 A at 60 Hz), each bent as real records bend them.
struct Scene {
    double rate = 1920.0;  ///< 32 samples per cycle
    double seconds = 0.25;
    /// Rate sections; empty: one section at `rate`.
    std::vector<comtrade::RateSection> sections;
    bool timestamped = false;    ///< no rate: timed by the timestamps alone
    double stampSeconds = 1e-6;  ///< what the timestamps count in whole units
    comtrade::DataFormat format = comtrade::DataFormat::Binary;
    double amperes = 1.0;        ///< scales the currents
    double ibLateSeconds = 0.0;  ///< IB sampled late, as its skew says
    bool peaksReadRms = false;   ///< samples written divided by √2
    bool voltages = false;       ///< VA, VB, VC of 63.5 V, before the currents
    bool deadVa = false;         ///< VA reads 0 (a blown fuse)
    double openAt = 1e9;         ///< the breaker opens: currents go to noise
    double noise = 0.0;          ///< amperes of noise on an opened line
};

inline constexpr double kSceneFrequency = 60.0;

/// Writes `scene` as "scene".cfg + .dat into `dir` and returns the path.
std::string writeScene(const std::string& dir, const Scene& scene);

}  // namespace trivane::recording::testing
