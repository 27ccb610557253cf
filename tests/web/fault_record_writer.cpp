// SPDX-License-Identifier: GPL-3.0-or-later

// Writes a record with something to summarise into the folder given: a
// loaded line's phase B to ground, 30 % down the line, cleared 80 ms on, its
// voltages sagging with it, and status channels that change at known
// samples. Prints, as one JSON object, the configuration's path and the
// line the fault is on, so that the page's API and trivane-cli can both be
// run on it and compared.

#include <complex>
#include <cstdio>
#include <string>

#include "fault_network.h"
#include "record_writer.h"

namespace {

namespace rt = trivane::recording::testing;
using trivane::comtrade::DataFormat;

std::string polar(std::complex<double> z) {
    return std::to_string(std::abs(z)) + "@" +
           std::to_string(std::arg(z) * 180.0 / 3.141592653589793);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fault_record_writer FOLDER\n");
        return 2;
    }
    rt::Network network;
    network.loadAngleDegrees = 20.0;
    const auto before = rt::beforeFault(network);
    const auto during = rt::duringFault(network, {"BG", 0.3, 3.0});
    rt::WaveScenario s;
    s.seconds = 0.3;
    s.stretches = {{0.0, false}, {0.103, true}, {0.183, false}};
    s.groups.push_back({"", true, {before.voltage, during.voltage, before.voltage}});
    s.groups.push_back({"", false, {before.current, during.current, {}}});
    s.status = {"TRIP", "52A", "ZONE1"};
    s.toggles = {{115}, {0, 183}, {107, 120}};
    rt::WriterRecord record = rt::waveRecord(s, DataFormat::Binary);
    rt::WriterOptions options;
    options.format = DataFormat::Binary;
    options.rates = {{1000.0, record.values.size()}};
    const std::string config = rt::writeRecord(argv[1], "fault", record, options);
    std::printf(
        "{\"config\":\"%s\",\"line_z1\":\"%s\",\"line_z0\":\"%s\",\"line_length\":\"80 km\"}\n",
        config.c_str(), polar(network.lineZ1).c_str(), polar(network.lineZ0).c_str());
    return 0;
}
