// SPDX-License-Identifier: GPL-3.0-or-later
// Two records of one fault, written from the two ends of a solved two-source
// line: aligned on one time base by their clocks or the fault's inception,
// and the fault located from both ends, synchronised and not, where each
// end's single-ended result carries the other end's infeed.

#include "analysis/two_ended_location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "analysis/event_summary.h"
#include "analysis/record_alignment.h"
#include "comtrade/calendar.h"
#include "comtrade/record.h"
#include "comtrade/record_content.h"
#include "comtrade/writer.h"
#include "fault_network.h"
#include "line_end_records.h"
#include "record_writer.h"
#include "recording/common_time_base.h"
#include "temp_dir.h"

namespace trivane::analysis {
namespace {

using recording::testing::Complex;
using recording::testing::duringFault;
using recording::testing::End;
using recording::testing::EndPhasors;
using recording::testing::FaultCase;
using recording::testing::LineRecorder;
using recording::testing::Network;
using recording::testing::writeLineEnd;

constexpr double kFrequency = 50.0;
constexpr double kLineKm = 80.0;
constexpr double kPlace = 0.30;
constexpr double kResistance = 10.0;
// The remote recorder started this long after the local one: its own
// phasors stand 33 degrees on.
constexpr double kRemoteStart = 33.0 / 360.0 / kFrequency;

constexpr const char* kTypes[] = {"AG", "BG", "CG", "AB", "BC", "CA", "ABG", "BCG", "CAG", "ABC"};

Complex rectangular(const Phasor& p) {
    return std::polar(p.magnitude, p.angleDegrees * std::numbers::pi / 180.0);
}

// Positive sequence in volts and amperes of phasors in kV and kA.
EndQuantities positiveOf(const EndPhasors& end, double turnDegrees = 0.0) {
    const Complex a = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);
    const auto positive = [&](const std::array<Phasor, 3>& p) {
        return 1e3 * (rectangular(p[0]) + a * rectangular(p[1]) + a * a * rectangular(p[2])) / 3.0 *
               std::polar(1.0, turnDegrees * std::numbers::pi / 180.0);
    };
    return {positive(end.voltage), positive(end.current)};
}

Network loadedNetwork() {
    Network network;
    network.loadAngleDegrees = 20.0;
    return network;
}

LineModel lineOf(const Network& network) {
    return {network.lineZ1, network.lineZ0, kLineKm, "km"};
}

// --- the methods on the network's own phasors ----------------------------------

class BothEndsExactly : public ::testing::TestWithParam<const char*> {};

TEST_P(BothEndsExactly, FindThePlaceWhateverTheFaultResistanceAndTheRemoteAngle) {
    const Network network = loadedNetwork();
    const LineModel line = lineOf(network);
    for (const double resistance : {0.0, kResistance, 40.0}) {
        const FaultCase fault{GetParam(), kPlace, resistance};
        const EndQuantities local = positiveOf(duringFault(network, fault, End::Sending));
        const EndQuantities remote = positiveOf(duringFault(network, fault, End::Receiving));
        const auto synchronised = locateSynchronised(local, remote, line);
        ASSERT_TRUE(synchronised.has_value());
        EXPECT_NEAR(synchronised->perUnit, kPlace, 1e-9) << resistance << " ohm";
        EXPECT_NEAR(synchronised->distance, kPlace * kLineKm, 1e-7);

        // The remote's clock runs 33 degrees on: only the magnitudes tell,
        // and the load before the fault where they fit at two places.
        const EndQuantities turned = positiveOf(duringFault(network, fault, End::Receiving), 33.0);
        const auto loadAngle = prefaultSynchronisationAngle(
            positiveOf(recording::testing::beforeFault(network, End::Sending)),
            positiveOf(recording::testing::beforeFault(network, End::Receiving), 33.0), line);
        const auto unsynchronised = locateUnsynchronised(local, turned, line, loadAngle);
        ASSERT_TRUE(unsynchronised.has_value());
        EXPECT_NEAR(unsynchronised->perUnit, kPlace, 1e-9) << resistance << " ohm";
        // A bolted three-phase fault leaves no voltage to take an angle from.
        if (GetParam() == std::string("ABC") && resistance == 0.0) {
            EXPECT_FALSE(unsynchronised->synchronisationAngleDegrees.has_value());
        } else {
            ASSERT_TRUE(unsynchronised->synchronisationAngleDegrees.has_value());
            EXPECT_NEAR(*unsynchronised->synchronisationAngleDegrees, -33.0, 1e-6);
        }
        EXPECT_EQ(unsynchronised->method, TwoEndedMethod::Unsynchronised);
    }
}

INSTANTIATE_TEST_SUITE_P(TenTypes, BothEndsExactly, ::testing::ValuesIn(kTypes),
                         [](const auto& row) { return std::string(row.param); });

TEST(PrefaultLoad, GivesTheRemoteEndsAngle) {
    const Network network = loadedNetwork();
    const EndQuantities local = positiveOf(recording::testing::beforeFault(network, End::Sending));
    const EndQuantities remote =
        positiveOf(recording::testing::beforeFault(network, End::Receiving), 33.0);
    const auto angle = prefaultSynchronisationAngle(local, remote, lineOf(network));
    ASSERT_TRUE(angle.has_value());
    EXPECT_NEAR(*angle, -33.0, 1e-9);
}

// --- from records of both ends ----------------------------------------------------

struct Analysed {
    comtrade::RecordSource source;
    std::unique_ptr<recording::EstimateRun> run;
    EventSummary summary;
};

std::unique_ptr<Analysed> analysed(const std::string& path, const EventSummarySettings& settings) {
    auto a = std::make_unique<Analysed>();
    a->source = comtrade::openRecord(path);
    a->run = std::make_unique<recording::EstimateRun>(a->source, recording::EstimateSettings{});
    a->summary = summariseEvents(*a->run, settings);
    return a;
}

struct ClockCase {
    const char* name;
    double clockError;  ///< how wrong the remote's clock is
};

struct PairRow {
    const char* type;
    ClockCase clock;
    /// Whether the fault resistance lies in the loop a single end measures
    /// (not so for two phases to ground, whose loop is between the phases).
    bool resistanceInLoop;
};

std::ostream& operator<<(std::ostream& out, const PairRow& row) {
    return out << row.type << " " << row.clock.name;
}

class BothEndRecords : public ::testing::TestWithParam<PairRow> {};

TEST_P(BothEndRecords, LocateTheFaultWhereEachEndAloneMissesIt) {
    const PairRow& row = GetParam();
    const Network network = loadedNetwork();
    const LineModel line = lineOf(network);
    const FaultCase fault{row.type, kPlace, kResistance};
    recording::testing::TempDir dir;
    EventSummarySettings settings;
    settings.line = line;
    const auto local =
        analysed(writeLineEnd(dir.path(), "local", network, fault, End::Sending, {}), settings);
    LineRecorder far;
    far.startAfter = kRemoteStart;
    far.clockError = row.clock.clockError;
    const auto remote =
        analysed(writeLineEnd(dir.path(), "remote", network, fault, End::Receiving, far), settings);

    const RecordAlignment alignment =
        alignRecords(*local->run, local->summary, *remote->run, remote->summary);
    ASSERT_TRUE(alignment.clockDifferenceSeconds.has_value());
    EXPECT_NEAR(*alignment.clockDifferenceSeconds, kRemoteStart + row.clock.clockError, 1e-6);
    EXPECT_EQ(alignment.timeZoneSeconds, 0.0);
    const std::vector<TwoEndedFinding> findings = locateFromBothEnds(
        *local->run, local->summary, *remote->run, remote->summary, alignment, line);
    ASSERT_EQ(findings.size(), 1U);
    const TwoEndedFinding& found = findings[0];
    ASSERT_TRUE(found.unsynchronised.has_value()) << found.caveat;
    ASSERT_TRUE(found.synchronised.has_value()) << found.caveat;
    EXPECT_NEAR(found.unsynchronised->perUnit, kPlace, 0.005);
    // What the alignment left between the ends' time bases, as an angle.
    const double left = 360.0 * kFrequency * (alignment.offsetSeconds - kRemoteStart);
    ASSERT_TRUE(found.unsynchronised->synchronisationAngleDegrees.has_value());
    EXPECT_NEAR(*found.unsynchronised->synchronisationAngleDegrees, left, 1.0);
    if (row.clock.clockError == 0.0) {
        EXPECT_EQ(alignment.by, AlignmentBasis::Clocks) << alignment.explanation;
        EXPECT_NEAR(alignment.offsetSeconds, kRemoteStart, 1e-6);
        EXPECT_TRUE(found.synchronisedStands) << found.caveat;
        EXPECT_NEAR(found.synchronised->perUnit, kPlace, 0.005);
        EXPECT_EQ(found.preferred()->method, TwoEndedMethod::Synchronised);
    } else {
        // Seven milliseconds that the inception shows the clock is wrong by.
        EXPECT_EQ(alignment.by, AlignmentBasis::Inception) << alignment.explanation;
        EXPECT_NEAR(alignment.offsetSeconds, kRemoteStart, 1e-3 + 1e-9);
        EXPECT_FALSE(found.synchronisedStands);
        EXPECT_NE(found.caveat.find("aligned on the fault's inception"), std::string::npos)
            << found.caveat;
        EXPECT_EQ(found.preferred()->method, TwoEndedMethod::Unsynchronised);
    }
    // Each end alone reads the other end's infeed through the fault resistance.
    const FaultFinding& here = local->summary.faults[0];
    ASSERT_TRUE(here.location.has_value());
    const FaultFinding& there = remote->summary.faults[*found.remoteFault];
    ASSERT_TRUE(there.location.has_value());
    LocationInputs inputs;
    const auto during = duringFault(network, fault, End::Sending);
    for (std::size_t p = 0; p < 3; ++p) {
        inputs.voltages[p] = 1e3 * rectangular(during.voltage[p]);
        inputs.currents[p] = 1e3 * rectangular(during.current[p]);
    }
    const auto reactance = locateFault(*here.kind, inputs, line);
    ASSERT_TRUE(reactance.has_value());
    if (row.resistanceInLoop) {
        EXPECT_GT(std::abs(reactance->perUnit - kPlace), 0.01)
            << "reactance " << reactance->perUnit;
    } else {
        EXPECT_NEAR(reactance->perUnit, kPlace, 1e-9);
    }
}

std::vector<PairRow> pairRows() {
    std::vector<PairRow> rows;
    for (const char* type : kTypes) {
        const std::string t = type;
        const bool twoToGround = t.size() == 3 && t != "ABC";
        for (const ClockCase& clock :
             {ClockCase{"clocks_agree", 0.0}, ClockCase{"clock_7ms_off", 0.007}}) {
            rows.push_back({type, clock, !twoToGround});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(TenTypes, BothEndRecords, ::testing::ValuesIn(pairRows()),
                         [](const auto& row) {
                             return std::string(row.param.type) + "_" + row.param.clock.name;
                         });

// --- a record against a copy of itself ------------------------------------------

constexpr double kCopyShift = 0.013;
constexpr double kCopyRate = 960.0;

// The record at `path` from 13 ms on, taken at 960 Hz onto a time of its own
// that a clock `clockSeconds` ahead and keeping `timeCode` stamps: another
// recorder's record of the same event, written again.
std::string shiftedCopy(const std::string& dir, const std::string& path, double clockSeconds,
                        const std::string& timeCode) {
    const comtrade::RecordContent record = comtrade::readRecordContent(comtrade::openRecord(path));
    comtrade::RecordContent copy = record;
    copy.seconds.clear();
    copy.timestamps.clear();
    std::vector<double> at;
    for (std::size_t k = 0;
         kCopyShift + static_cast<double>(k) / kCopyRate <= record.seconds.back(); ++k) {
        copy.seconds.push_back(static_cast<double>(k) / kCopyRate);
        copy.timestamps.push_back(std::llround(copy.seconds.back() * 1e6));
        at.push_back(kCopyShift + copy.seconds.back());
    }
    for (std::size_t c = 0; c < record.analog.size(); ++c) {
        copy.analog[c] = recording::valuesAt(record.seconds, record.analog[c], at);
    }
    copy.config.rates = {{kCopyRate, copy.seconds.size()}};
    for (comtrade::DateTime* time : {&copy.config.start, &copy.config.trigger}) {
        *time = comtrade::dateTimeAt(
            *comtrade::nanosecondsOf(*time) + std::llround(clockSeconds * 1e9), 6);
    }
    copy.config.timeCode = timeCode;
    copy.sourceFiles.clear();
    comtrade::writeRecord(copy, dir + "/copy.cfg", {});
    return dir + "/copy.cfg";
}

struct CopyCase {
    const char* name;
    double clockSeconds;  ///< how far ahead the copy's clock stamps its start
    const char* timeCode;
    AlignmentBasis by;
    double zone;  ///< the time zone named
};

class AlignedCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(AlignedCopy, RecoversItsOffsetWithinASampleAndNamesTheTimeZone) {
    const CopyCase& c = GetParam();
    const Network network = loadedNetwork();
    const FaultCase fault{"BG", kPlace, kResistance};
    recording::testing::TempDir dir;
    const std::string path = writeLineEnd(dir.path(), "local", network, fault, End::Sending);
    const auto local = analysed(path, {});
    const auto copy = analysed(shiftedCopy(dir.path(), path, c.clockSeconds, c.timeCode), {});
    const RecordAlignment alignment =
        alignRecords(*local->run, local->summary, *copy->run, copy->summary);
    EXPECT_EQ(alignment.by, c.by) << alignment.explanation;
    EXPECT_EQ(alignment.timeZoneSeconds, c.zone) << alignment.explanation;
    if (c.zone != 0.0) {
        EXPECT_NE(alignment.explanation.find("the 1 h of it is taken as a time zone"),
                  std::string::npos)
            << alignment.explanation;
    }
    const double sample = 1.0 / kCopyRate;
    EXPECT_NEAR(alignment.offsetSeconds, kCopyShift,
                c.by == AlignmentBasis::Clocks ? 1e-9 : sample);
    EXPECT_NEAR(alignment.toleranceSeconds, 2.0 * sample, 1e-12);

    // The user's offset stands whatever the records say.
    const RecordAlignment given =
        alignRecords(*local->run, local->summary, *copy->run, copy->summary, 0.0125);
    EXPECT_EQ(given.by, AlignmentBasis::Given);
    EXPECT_EQ(given.offsetSeconds, 0.0125);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, AlignedCopy,
    ::testing::Values(
        // An hour and 13 ms ahead, as its samples are.
        CopyCase{"an_hour_ahead", 3600.0 + kCopyShift, "+1h", AlignmentBasis::Clocks, 3600.0},
        // The copy's time code says its clock keeps the other zone.
        CopyCase{"time_codes_an_hour_apart", 3600.0 + kCopyShift, "+2h", AlignmentBasis::Clocks,
                 0.0},
        // Its clock an hour ahead only: the inception finds the 13 ms.
        CopyCase{"clock_wrong_by_the_shift", 3600.0, "+1h", AlignmentBasis::Inception, 3600.0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(AlignedRecords, WithoutClockOrFaultAreTakenToStartTogetherAndSaySo) {
    comtrade::RecordConfig undated;
    undated.start.given = false;
    const RecordAlignment a = alignRecords({undated, std::nullopt, 1e-3}, {undated, 0.1, 1e-3});
    EXPECT_EQ(a.by, AlignmentBasis::None);
    EXPECT_EQ(a.offsetSeconds, 0.0);
    EXPECT_FALSE(a.clockDifferenceSeconds.has_value());
    EXPECT_NE(a.explanation.find("taken to start together"), std::string::npos) << a.explanation;
}

}  // namespace
}  // namespace trivane::analysis
