// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/record.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "comtrade/record_error.h"
#include "comtrade/sample_timing.h"
#include "comtrade/section_markers.h"
#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

// A configuration is a few kilobytes; this bound only keeps a wrongly named
// data file from being read into memory as one.
constexpr std::uint64_t kConfigLimit = std::uint64_t{16} * 1024 * 1024;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        throw RecordError::inFile(path, "cannot be read: " + error.message());
    }
    return size;
}

std::string readSmallFile(const std::string& path) {
    if (fileSize(path) > kConfigLimit) {
        throw RecordError::inFile(path, "is too large for a configuration");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw RecordError::inFile(path, "cannot be opened");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The .dat beside a .cfg, in whichever letter case the recorder wrote it
// (FAULT.CFG may come with fault.dat).
std::string dataFileFor(const std::string& configPath) {
    const std::filesystem::path config(configPath);
    for (const char* extension : {".dat", ".DAT", ".Dat"}) {
        std::filesystem::path candidate = config;
        candidate.replace_extension(extension);
        if (std::filesystem::exists(candidate)) {
            return candidate.string();
        }
    }
    const std::filesystem::path folder =
        config.has_parent_path() ? config.parent_path() : std::filesystem::path(".");
    const std::string wanted = lowerCase(config.stem().string() + ".dat");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (lowerCase(entry.path().filename().string()) == wanted && entry.is_regular_file()) {
            return entry.path().string();
        }
    }
    std::filesystem::path expected = config;
    expected.replace_extension(".dat");
    throw RecordError::inFile(expected.string(), "the data file is missing");
}

RecordSource openCombined(const std::string& path, const TextOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw RecordError::inFile(path, "cannot be opened");
    }
    const std::uint64_t size = fileSize(path);
    std::string configText;
    int configFirstLine = 0;
    std::string section;
    std::string line;
    int lineNumber = 0;
    std::uint64_t consumed = 0;
    std::optional<std::string> oddMarker;
    while (std::getline(in, line)) {
        ++lineNumber;
        consumed += line.size() + 1;
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);  // a UTF-8 byte-order mark
        }
        if (consumed > kConfigLimit) {
            throw RecordError::atLine(path, lineNumber, "no data section in the first 16 MiB");
        }
        const auto marker = sectionMarker(line);
        if (!marker) {
            if (lineNumber == 1) {
                throw RecordError::atLine(path, 1,
                                          "a combined record starts with a section header");
            }
            if (section == "CFG") {
                configText += line;
                configText += '\n';
            }
            continue;
        }
        if (!marker->standard && !oddMarker) {
            oddMarker = std::string(trimmed(line));
        }
        section = marker->kind;
        if (section == "CFG") {
            configFirstLine = lineNumber + 1;
            continue;
        }
        if (section != "DAT") {
            continue;
        }
        if (configFirstLine == 0) {
            throw RecordError::atLine(path, lineNumber,
                                      "the data section comes before the configuration");
        }
        RecordSource source;
        source.configFile = path;
        source.config = parseConfig(configText, path, configFirstLine, options);
        source.dataFile = path;
        source.dataOffset = std::min(consumed, size);
        source.dataLength = size - source.dataOffset;
        std::vector<std::string>& warnings = source.config.warnings;
        if (oddMarker) {
            warnings.push_back(path +
                               ": the section markers are not written \"--- file type: "
                               "... ---\" (the first is " +
                               quoteForMessage(*oddMarker, 60) +
                               "); each is read as the marker it means");
        }
        const std::string_view declared = formatName(source.config.format);
        if (!marker->format.empty() && marker->format != declared) {
            throw RecordError::atLine(path, lineNumber,
                                      "the data section is " + visibleText(marker->format) +
                                          ", the configuration says " + std::string(declared));
        }
        if (source.config.format != DataFormat::Ascii) {
            // A count beyond the file is left to the sample check, which names
            // the first missing sample.
            if (marker->size) {
                source.dataLength = std::min(source.dataLength, *marker->size);
            } else {
                warnings.push_back(path + ":" + std::to_string(lineNumber) +
                                   ": the data section's marker gives no byte count; the " +
                                   std::string(declared) +
                                   " data is taken to run to the end of the file");
            }
        }
        return source;
    }
    throw RecordError::atLine(path, lineNumber, "the record has no data section");
}

// Bytes after the last binary sample that only fill a block or mark the
// end of the file (0x00, 0x1A) cannot be a sample: they are left out and
// said. One 0x1A byte is so common that the decoder takes it in silence.
void leaveOutPadding(RecordSource& source) {
    constexpr std::uint64_t kLongestPadding = std::uint64_t{64} * 1024;
    const RecordConfig& config = source.config;
    const std::uint64_t sampleBytes = SampleDecoder::binarySampleBytes(config);
    if (config.format == DataFormat::Ascii ||
        source.dataLength / sampleBytes < config.sampleCount) {
        return;
    }
    const std::uint64_t surplus = source.dataLength - config.sampleCount * sampleBytes;
    if (surplus <= 1 || surplus > kLongestPadding) {
        return;
    }
    std::ifstream in(source.dataFile, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(source.dataOffset + source.dataLength - surplus));
    std::string tail(surplus, '\0');
    in.read(tail.data(), static_cast<std::streamsize>(surplus));
    if (static_cast<std::uint64_t>(in.gcount()) != surplus ||
        tail.find_first_not_of(std::string_view("\0\x1A", 2)) != std::string::npos) {
        return;  // data, which the decoder reports
    }
    source.dataLength -= surplus;
    source.config.warnings.push_back(
        source.dataFile + ": " + std::to_string(surplus) + " bytes of padding (" +
        (tail.find('\x1A') == std::string::npos ? "0x00" : "0x1A") + ") after the " +
        std::to_string(config.sampleCount) + " samples, left out");
}

// What the first text sample shows about every line: fields that no number
// needs and that the decoder reads past, said once here.
void noteTextQuirks(RecordSource& source) {
    const RecordConfig& config = source.config;
    if (config.format != DataFormat::Ascii) {
        return;
    }
    std::ifstream in(source.dataFile, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(source.dataOffset));
    std::string line;
    for (int tries = 0; tries < 16 && std::getline(in, line) && trimmed(line).empty(); ++tries) {
    }
    if (const auto cr = line.find('\r'); cr != std::string::npos) {
        line.resize(cr);  // also the first of lines that end in CR alone
    }
    const std::vector<std::string_view> fields = splitFields(line);
    const std::size_t wanted = 2 + config.analog.size() + config.status.size();
    if (fields.size() == wanted + 1 && fields.back().empty()) {
        source.config.warnings.push_back(source.dataFile +
                                         ": sample lines end in a comma; the blank field after "
                                         "it is left out");
    }
    if (!config.rates.empty() && fields.size() >= 2 && !parseInteger(fields[1])) {
        source.config.warnings.push_back(
            source.dataFile + ": sample 1: the timestamp " + quoteForMessage(fields[1]) +
            " is not a whole number; the sampling rate times the samples");
    }
}

// The trigger's time from the first sample, where the start and trigger
// times tell it and it lies within reach of the record: a trigger further
// from it than the record is long (and a second) is a placeholder.
void placeTrigger(RecordSource& source, std::optional<double> span) {
    const RecordConfig& config = source.config;
    source.triggerSeconds = secondsBetween(config.start, config.trigger);
    std::vector<std::string>& warnings = source.config.warnings;
    if (!source.triggerSeconds) {
        if (config.start.given && config.trigger.given) {
            warnings.push_back(source.configFile + ": the start time " +
                               quoteForMessage(config.start.written) + " and the trigger time " +
                               quoteForMessage(config.trigger.written) +
                               " are not written so that one can be measured against the "
                               "other; the trigger is unknown");
        }
        return;
    }
    if (!span) {
        return;
    }
    const double reach = std::max(*span, 1.0);
    const double at = *source.triggerSeconds;
    if (at >= -reach && at <= *span + reach) {
        return;
    }
    warnings.push_back(source.configFile + ": the trigger time " +
                       quoteForMessage(config.trigger.written) + " lies " +
                       numberText(std::abs(at)) + " s " +
                       (at < 0 ? "before the first sample" : "after the first sample") +
                       ", far outside the " + numberText(*span) +
                       " s the record spans; it is taken for a placeholder, and the trigger is "
                       "unknown");
    source.triggerSeconds.reset();
}

}  // namespace

RecordSource openRecord(const std::string& path, const TextOptions& options) {
    const std::string extension = lowerCase(std::filesystem::path(path).extension().string());
    RecordSource source;
    if (extension == ".cff") {
        source = openCombined(path, options);
    } else {
        source.configFile = path;
        source.config = parseConfig(readSmallFile(path), path, 1, options);
        source.dataFile = dataFileFor(path);
        source.dataLength = fileSize(source.dataFile);
    }
    leaveOutPadding(source);
    noteTextQuirks(source);
    const std::optional<double> span =
        surveyTiming(source.config, {source.dataFile, source.dataOffset, source.dataLength});
    placeTrigger(source, span);
    return source;
}

std::uint64_t samplesTheDataCanHold(const RecordSource& source) {
    const RecordConfig& config = source.config;
    // A text sample takes at least its commas and a line end.
    const std::uint64_t leastBytes = config.format == DataFormat::Ascii
                                         ? 2 + config.analog.size() + config.status.size()
                                         : SampleDecoder::binarySampleBytes(config);
    return std::min(config.sampleCount, source.dataLength / leastBytes);
}

RecordReader::RecordReader(const RecordSource& source, ValueBasis basis)
    : file_(source.dataFile, std::ios::binary) {
    checkConvertible(source.config, basis, source.configFile);
    if (!file_) {
        throw RecordError::inFile(source.dataFile, "cannot be opened");
    }
    file_.seekg(static_cast<std::streamoff>(source.dataOffset));
    decoder_.emplace(source.config, file_, source.dataFile, source.dataLength, basis);
}

}  // namespace trivane::comtrade
