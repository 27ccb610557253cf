// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/record_header.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"
#include "formats/frequency_text.h"

namespace trivane::recording {
namespace {

// The shortest text that reads back as `value`: 50, 4800, 7678.48.
std::string shortest(double value) {
    char text[32];
    return std::string(text, numberToChars(text, text + sizeof text, value).ptr);
}

std::string_view quantityName(Quantity quantity) {
    return quantity == Quantity::Voltage ? "voltage" : "current";
}

}  // namespace

std::string secondsText(double value) {
    char text[32];
    return std::string(
        text, numberToChars(text, text + sizeof text, value, std::chars_format::general, 6).ptr);
}

std::string describeRecord(const RecordSummary& summary) {
    std::string out;
    const auto line = [&](std::string_view label, const std::string& value) {
        out += label;
        out.append(label.size() < 19 ? 19 - label.size() : 1, ' ');
        out += value;
        out += '\n';
    };
    line("Record", summary.file);
    line("Station", comtrade::visibleText(summary.station));
    line("Device", comtrade::visibleText(summary.device));
    line("Revision", std::to_string(summary.revision));
    line("Data format", std::string(comtrade::formatName(summary.format)));
    std::string frequency =
        summary.nominalFrequencyHz ? shortest(*summary.nominalFrequencyHz) + " Hz" : "none given";
    if (!summary.nominalFrequencyHz || *summary.nominalFrequencyHz != summary.frequencyHz) {
        frequency += ", " + shortest(summary.frequencyHz) + " Hz used";
    }
    line("Nominal frequency", frequency);
    if (summary.frequency) {
        line("Measured frequency", measuredText(*summary.frequency));
    }
    std::string rates;
    if (summary.rates.empty()) {
        rates = "none: timed by the timestamps";
    }
    for (const comtrade::RateSection& section : summary.rates) {
        if (!rates.empty()) {
            rates += "; ";
        }
        rates += shortest(section.rateHz) + " Hz to sample " + std::to_string(section.lastSample);
    }
    line(summary.rates.size() > 1 ? "Sample rates" : "Sample rate", rates);
    line("Samples", std::to_string(summary.samples));
    line("Start", summary.start.isoText());
    line("Duration", summary.durationSeconds ? secondsText(*summary.durationSeconds) + " s"
                                             : "timed by the timestamps");
    std::string groups;
    for (const SummaryGroup& group : summary.groups) {
        if (!groups.empty()) {
            groups += "; ";
        }
        groups += comtrade::visibleText(group.name) + " (" +
                  std::string(quantityName(group.quantity)) + "): ";
        for (std::size_t p = 0; p < 3; ++p) {
            groups += comtrade::visibleText(group.channels[p]);
            groups += p < 2 ? ", " : "";
        }
    }
    line(summary.groups.size() > 1 ? "Groups" : "Group", groups);
    line("Reference", comtrade::visibleText(summary.referenceChannel));
    if (summary.rmsScaled) {
        line("Samples", "peaks read RMS: multiplied by \u221A2 (--rms-scaled)");
    }
    return out;
}

}  // namespace trivane::recording
