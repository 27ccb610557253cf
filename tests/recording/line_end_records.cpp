// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_end_records.h"

#include "record_writer.h"

namespace trivane::recording::testing {

std::string writeLineEnd(const std::string& dir, const std::string& stem, const Network& network,
                         const FaultCase& fault, End end, const LineRecorder& recorder) {
    const auto before = beforeFault(network, end);
    const auto during = duringFault(network, fault, end);
    const double turn = 360.0 * recorder.frequency * recorder.startAfter;
    const auto turned = [turn](std::array<Phasor, 3> phases) {
        for (Phasor& p : phases) {
            p.angleDegrees += turn;
        }
        return phases;
    };
    WaveScenario s;
    s.frequency = recorder.frequency;
    s.rate = recorder.rate;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {kLineEndInception - recorder.startAfter, true}};
    s.groups = {{"", true, {turned(before.voltage), turned(during.voltage)}},
                {"", false, {turned(before.current), turned(during.current)}}};
    WriterRecord record = waveRecord(s, comtrade::DataFormat::Binary32);
    WriterOptions options;
    options.frequency = recorder.frequency;
    options.rates = {{recorder.rate, record.values.size()}};
    options.clockSeconds = recorder.zone + recorder.startAfter + recorder.clockError;
    options.timeCode = recorder.timeCode;
    return writeRecord(dir, stem, record, options);
}

}  // namespace trivane::recording::testing
