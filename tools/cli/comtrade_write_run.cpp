// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/comtrade_write_run.h"

#include "comtrade/record_content.h"
#include "comtrade/writer.h"
#include "formats/result_fields.h"
#include "formats/window_table.h"
#include "tools/cli/streams.h"

namespace trivane::cli {
namespace {

std::string secondsText(double seconds) {
    std::string text;
    appendResultNumber(text, static_cast<long double>(seconds), recording::kTimeDecimals);
    return text;
}

}  // namespace

ExitCode writeComtrade(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                       std::FILE* output, std::FILE* errors) {
    comtrade::RecordContent content = comtrade::readRecordContent(source);
    if (options.settings.fromSeconds || options.settings.toSeconds) {
        content = comtrade::samplesBetween(content, options.settings.fromSeconds,
                                           options.settings.toSeconds, source.configFile);
    }
    if (!options.writeChannels.empty()) {
        content = comtrade::channelsNamed(content, options.writeChannels, source.configFile);
    }
    comtrade::WriteOptions write;
    write.revision = options.writeRevision;
    write.format =
        options.writeFormat.value_or(comtrade::revisionHolds(write.revision, source.config.format)
                                         ? source.config.format
                                         : comtrade::DataFormat::Binary);
    comtrade::WrittenRecord written;
    try {
        written = comtrade::writeRecord(content, options.writePath, write);
    } catch (const comtrade::WriteError& error) {
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Io;
    }
    for (const std::string& note : written.notes) {
        std::fprintf(errors, "trivane-cli: note: %s\n", note.c_str());
    }
    const double firstSeconds = content.cutFromSeconds;
    const double lastSeconds = firstSeconds + content.seconds.back();
    BufferedOutput out(output);
    std::string& text = out.text();
    if (options.format == RowFormat::Json) {
        text += "{\"files\":[";
        for (std::size_t i = 0; i < written.files.size(); ++i) {
            text += i > 0 ? "," : "";
            appendJsonString(text, written.files[i]);
        }
        text += "],\"revision\":" + std::to_string(write.revision) + ",\"format\":";
        appendJsonString(text, comtrade::formatName(write.format));
        text += ",\"analog_channels\":" + std::to_string(content.config.analog.size()) +
                ",\"status_channels\":" + std::to_string(content.config.status.size()) +
                ",\"samples\":" + std::to_string(content.size()) +
                ",\"from_s\":" + secondsText(firstSeconds) +
                ",\"to_s\":" + secondsText(lastSeconds) + ",\"notes\":[";
        for (std::size_t i = 0; i < written.notes.size(); ++i) {
            text += i > 0 ? "," : "";
            appendJsonString(text, written.notes[i]);
        }
        text += "]}\n";
    } else {
        text += "Written          ";
        for (std::size_t i = 0; i < written.files.size(); ++i) {
            text += (i > 0 ? ", " : "") + written.files[i];
        }
        text += "\nAs               COMTRADE " + std::to_string(write.revision) + ", " +
                std::string(comtrade::formatName(write.format)) + "\nChannels         " +
                std::to_string(content.config.analog.size()) + " analog, " +
                std::to_string(content.config.status.size()) + " status\nSamples          " +
                std::to_string(content.size()) + ", from " + secondsText(firstSeconds) + " s to " +
                secondsText(lastSeconds) + " s of the record\n";
    }
    out.finish();
    // What was read is written; where the data broke off is said after it.
    if (!content.breaksOff.empty()) {
        std::fprintf(errors, "trivane-cli: %s\n", content.breaksOff.c_str());
        return ExitCode::Partial;
    }
    return ExitCode::Ok;
}

}  // namespace trivane::cli
