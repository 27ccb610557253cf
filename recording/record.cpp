// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/record.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "recording/record_error.h"
#include "recording/text_fields.h"

namespace trivane::recording {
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

// The .dat beside a .cfg, in whichever letter case the recorder wrote it.
std::string dataFileFor(const std::string& configPath) {
    const std::filesystem::path config(configPath);
    for (const char* extension : {".dat", ".DAT", ".Dat"}) {
        std::filesystem::path candidate = config;
        candidate.replace_extension(extension);
        if (std::filesystem::exists(candidate)) {
            return candidate.string();
        }
    }
    std::filesystem::path expected = config;
    expected.replace_extension(".dat");
    throw RecordError::inFile(expected.string(), "the data file is missing");
}

// "--- file type: DAT BINARY: 4214 ---" → {"DAT BINARY", "4214"}
std::optional<std::pair<std::string, std::string>> sectionHeader(std::string_view line) {
    line = trimmed(line);
    const std::string lowered = lowerCase(std::string(line.substr(0, 14)));
    if (lowered != "--- file type:" || line.size() < 18 || line.substr(line.size() - 3) != "---") {
        return std::nullopt;
    }
    std::string_view body = trimmed(line.substr(14, line.size() - 17));
    std::string size;
    if (const auto colon = body.find(':'); colon != std::string_view::npos) {
        size = std::string(trimmed(body.substr(colon + 1)));
        body = trimmed(body.substr(0, colon));
    }
    std::string kind(body);
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return std::make_pair(kind, size);
}

RecordSource openCombined(const std::string& path) {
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
    while (std::getline(in, line)) {
        ++lineNumber;
        consumed += line.size() + 1;
        if (consumed > kConfigLimit) {
            throw RecordError::atLine(path, lineNumber, "no data section in the first 16 MiB");
        }
        const auto header = sectionHeader(line);
        if (!header) {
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
        section = header->first;
        if (section == "CFG") {
            configFirstLine = lineNumber + 1;
            continue;
        }
        if (section.rfind("DAT", 0) != 0) {
            continue;
        }
        if (configFirstLine == 0) {
            throw RecordError::atLine(path, lineNumber,
                                      "the data section comes before the configuration");
        }
        RecordSource source;
        source.configFile = path;
        source.config = parseConfig(configText, path, configFirstLine);
        source.dataFile = path;
        source.dataOffset = std::min(consumed, size);
        source.dataLength = size - source.dataOffset;
        const std::string format(trimmed(std::string_view(section).substr(3)));
        if (format != formatName(source.config.format)) {
            throw RecordError::atLine(path, lineNumber,
                                      "the data section is " + visibleText(format) +
                                          ", the configuration says " +
                                          std::string(formatName(source.config.format)));
        }
        if (source.config.format != DataFormat::Ascii) {
            const auto declared = parseInteger(header->second);
            if (!declared || *declared < 0) {
                throw RecordError::atLine(path, lineNumber,
                                          "the binary data section gives no byte count");
            }
            // A count beyond the file is left to the sample check, which names
            // the first missing sample.
            source.dataLength = std::min(source.dataLength, static_cast<std::uint64_t>(*declared));
        }
        return source;
    }
    throw RecordError::atLine(path, lineNumber, "the record has no data section");
}

}  // namespace

RecordSource openRecord(const std::string& path) {
    const std::string extension = lowerCase(std::filesystem::path(path).extension().string());
    if (extension == ".cff") {
        return openCombined(path);
    }
    RecordSource source;
    source.configFile = path;
    source.config = parseConfig(readSmallFile(path), path);
    source.dataFile = dataFileFor(path);
    source.dataLength = fileSize(source.dataFile);
    return source;
}

RecordReader::RecordReader(const RecordSource& source, ValueBasis basis)
    : file_(source.dataFile, std::ios::binary) {
    if (!file_) {
        throw RecordError::inFile(source.dataFile, "cannot be opened");
    }
    file_.seekg(static_cast<std::streamoff>(source.dataOffset));
    decoder_.emplace(source.config, file_, source.dataFile, source.dataLength, basis);
}

}  // namespace trivane::recording
