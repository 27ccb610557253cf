// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/zone_entry_rows.h"

#include "comtrade/text_fields.h"
#include "formats/aligned_table.h"
#include "formats/result_fields.h"
#include "formats/window_table.h"

namespace trivane::recording {
namespace {

std::string timeText(double seconds) {
    std::string text;
    appendResultNumber(text, seconds, kTimeDecimals);
    return text;
}

const std::string& groupOf(const ZoneReport& report, const analysis::ZoneEntry& entry) {
    static const std::string kNone;
    return entry.source < report.groups.size() ? report.groups[entry.source] : kNone;
}

}  // namespace

std::string zoneReportJsonMember(const ZoneReport& report) {
    std::string out = "\"zones\":{\"window_step_s\":";
    appendResultNumber(out, report.windowStepSeconds, kTimeDecimals);
    out += ",\"entries\":[";
    for (std::size_t i = 0; i < report.entries.size(); ++i) {
        const analysis::ZoneEntry& entry = report.entries[i];
        out += i > 0 ? ",{" : "{";
        out += "\"group\":";
        appendJsonString(out, groupOf(report, entry));
        out += ",\"loop\":";
        appendJsonString(out, analysis::loopName(entry.loop));
        out += ",\"zone\":";
        appendJsonString(out, entry.zone);
        out += ",\"entered_s\":" + timeText(entry.enteredSeconds);
        out += ",\"left_s\":";
        out += entry.leftSeconds ? timeText(*entry.leftSeconds) : "null";
        out += ",\"stayed_s\":";
        out += entry.leftSeconds ? timeText(*entry.leftSeconds - entry.enteredSeconds) : "null";
        out += '}';
    }
    out += "],\"notes\":[";
    for (std::size_t i = 0; i < report.notes.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonString(out, report.notes[i]);
    }
    out += "]}";
    return out;
}

std::string zoneReportText(const ZoneReport& report, double frequencyHz, int decimals) {
    std::string out = "\nZones (windows " + timeText(report.windowStepSeconds) + " s apart)\n";
    const std::string indent = "  ";
    for (const std::string& note : report.notes) {
        out += indent + note + "\n";
    }
    if (report.entries.empty()) {
        out += indent + "no loop came into any zone\n";
        return out;
    }
    AlignedTable table;
    table.addRow({"Group", "Loop", "Zone", "Entered (s)", "Left (s)", "Stayed (s)", "Cycles"});
    for (const analysis::ZoneEntry& entry : report.entries) {
        std::string cycles;
        if (entry.leftSeconds) {
            appendResultNumber(cycles, (*entry.leftSeconds - entry.enteredSeconds) * frequencyHz,
                               decimals);
        }
        table.addRow({comtrade::visibleText(groupOf(report, entry)),
                      std::string(analysis::loopName(entry.loop)),
                      comtrade::visibleText(entry.zone), timeText(entry.enteredSeconds),
                      entry.leftSeconds ? timeText(*entry.leftSeconds) : "still inside",
                      entry.leftSeconds ? timeText(*entry.leftSeconds - entry.enteredSeconds) : "-",
                      entry.leftSeconds ? cycles : "-"});
    }
    table.appendTo(out, indent);
    return out;
}

}  // namespace trivane::recording
