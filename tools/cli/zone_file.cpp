// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/zone_file.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"
#include "tools/cli/streams.h"

namespace trivane::cli {
namespace {

using analysis::MhoShape;
using analysis::QuadrilateralShape;
using analysis::ZoneCharacteristic;
using analysis::ZoneLoops;

std::optional<ZoneLoops> loopsNamed(const std::string& name) {
    if (name == "ground") {
        return ZoneLoops::Ground;
    }
    if (name == "phase") {
        return ZoneLoops::Phase;
    }
    if (name == "both") {
        return ZoneLoops::Both;
    }
    return std::nullopt;
}

bool isMho(const std::string& shape) {
    return shape == "mho";
}

bool isQuad(const std::string& shape) {
    return shape == "quad" || shape == "quadrilateral";
}

std::optional<double> numberOf(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = numberFromChars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// Each characteristic checked alone first, so that its fault is named with
// the line or zone it came from.
void checkAlone(const ZoneCharacteristic& zone, const std::string& where) {
    try {
        const analysis::ZoneSettings alone({zone});
    } catch (const analysis::ZoneError& error) {
        throw ZoneFileError(where + error.what());
    }
}

analysis::ZoneSettings settingsOf(std::vector<ZoneCharacteristic> zones, const std::string& file) {
    if (zones.empty()) {
        throw ZoneFileError(file + ": no zone in the file");
    }
    try {
        return analysis::ZoneSettings(std::move(zones));
    } catch (const analysis::ZoneError& error) {
        throw ZoneFileError(file + ": " + error.what());
    }
}

ZoneCharacteristic textLine(const std::vector<std::string>& words, const std::string& where) {
    if (words.size() < 3) {
        throw ZoneFileError(where +
                            "a zone is written NAME LOOPS SHAPE NUMBERS... (Z1 both mho 25.9 84)");
    }
    ZoneCharacteristic zone;
    zone.zone = words[0];
    const auto loops = loopsNamed(words[1]);
    if (!loops) {
        throw ZoneFileError(where + "the loops are ground, phase or both, not " +
                            comtrade::quoteForMessage(words[1]));
    }
    zone.loops = *loops;
    std::vector<double> numbers;
    for (std::size_t i = 3; i < words.size(); ++i) {
        const auto value = numberOf(words[i]);
        if (!value) {
            throw ZoneFileError(where + comtrade::quoteForMessage(words[i]) + " is not a number");
        }
        numbers.push_back(*value);
    }
    const std::string count = std::to_string(numbers.size());
    if (isMho(words[2])) {
        if (numbers.size() < 2 || numbers.size() > 3) {
            throw ZoneFileError(where +
                                "a mho zone takes its reach, its angle and an optional offset, "
                                "not " +
                                count + " numbers");
        }
        zone.shape = MhoShape{numbers[0], numbers[1], numbers.size() > 2 ? numbers[2] : 0.0};
    } else if (isQuad(words[2])) {
        if (numbers.size() < 3 || numbers.size() > 4) {
            throw ZoneFileError(where +
                                "a quad zone takes its reactive reach, resistive reach, line "
                                "angle and an optional tilt, not " +
                                count + " numbers");
        }
        zone.shape = QuadrilateralShape{numbers[0], numbers[1], numbers[2],
                                        numbers.size() > 3 ? numbers[3] : 0.0};
    } else {
        throw ZoneFileError(where + "the shape is mho or quad, not " +
                            comtrade::quoteForMessage(words[2]));
    }
    checkAlone(zone, where);
    return zone;
}

analysis::ZoneSettings parseText(const std::string& text, const std::string& file) {
    std::vector<ZoneCharacteristic> zones;
    std::istringstream lines(text);
    std::string line;
    for (std::size_t number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream wordsOf(line);
        std::vector<std::string> words;
        for (std::string word; wordsOf >> word;) {
            words.push_back(word);
        }
        if (!words.empty()) {
            zones.push_back(textLine(words, file + ": line " + std::to_string(number) + ": "));
        }
    }
    return settingsOf(std::move(zones), file);
}

double jsonNumber(const nlohmann::json& zone, const char* key, const std::string& where,
                  std::optional<double> otherwise = std::nullopt) {
    const auto found = zone.find(key);
    if (found == zone.end()) {
        if (otherwise) {
            return *otherwise;
        }
        throw ZoneFileError(where + "\"" + key + "\" is missing");
    }
    if (!found->is_number()) {
        throw ZoneFileError(where + "\"" + key + "\" is not a number");
    }
    return found->get<double>();
}

std::string jsonText(const nlohmann::json& zone, const char* key, const std::string& where,
                     std::optional<std::string> otherwise = std::nullopt) {
    const auto found = zone.find(key);
    if (found == zone.end()) {
        if (otherwise) {
            return *otherwise;
        }
        throw ZoneFileError(where + "\"" + key + "\" is missing");
    }
    if (!found->is_string()) {
        throw ZoneFileError(where + "\"" + key + "\" is not a string");
    }
    return found->get<std::string>();
}

ZoneCharacteristic jsonZone(const nlohmann::json& item, const std::string& where) {
    if (!item.is_object()) {
        throw ZoneFileError(where + "not an object");
    }
    ZoneCharacteristic zone;
    zone.zone = jsonText(item, "name", where);
    const std::string loops = jsonText(item, "loops", where, "both");
    const auto named = loopsNamed(loops);
    if (!named) {
        throw ZoneFileError(where + "the loops are ground, phase or both, not " +
                            comtrade::quoteForMessage(loops));
    }
    zone.loops = *named;
    const std::string shape = jsonText(item, "shape", where);
    std::set<std::string> keys{"name", "loops", "shape", "angle"};
    if (isMho(shape)) {
        keys.insert({"reach", "offset"});
        zone.shape = MhoShape{jsonNumber(item, "reach", where), jsonNumber(item, "angle", where),
                              jsonNumber(item, "offset", where, 0.0)};
    } else if (isQuad(shape)) {
        keys.insert({"reactive_reach", "resistive_reach", "tilt"});
        zone.shape = QuadrilateralShape{
            jsonNumber(item, "reactive_reach", where), jsonNumber(item, "resistive_reach", where),
            jsonNumber(item, "angle", where), jsonNumber(item, "tilt", where, 0.0)};
    } else {
        throw ZoneFileError(where + "the shape is mho or quad, not " +
                            comtrade::quoteForMessage(shape));
    }
    // A key misspelt would leave its setting at the default unseen.
    for (const auto& [key, value] : item.items()) {
        if (keys.count(key) == 0) {
            throw ZoneFileError(where + "a " + (isMho(shape) ? "mho" : "quad") +
                                " zone has no setting " + comtrade::quoteForMessage(key));
        }
    }
    checkAlone(zone, where);
    return zone;
}

analysis::ZoneSettings parseJson(const std::string& text, const std::string& file) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw ZoneFileError(file + ": not valid JSON (at byte " + std::to_string(error.byte) + ")");
    }
    const nlohmann::json* list = &document;
    if (document.is_object()) {
        const auto found = document.find("zones");
        if (found == document.end() || document.size() != 1) {
            throw ZoneFileError(file +
                                ": a JSON zones file is {\"zones\": [...]} or the list alone");
        }
        list = &*found;
    }
    if (!list->is_array()) {
        throw ZoneFileError(file + ": the zones are not a list");
    }
    std::vector<ZoneCharacteristic> zones;
    for (std::size_t i = 0; i < list->size(); ++i) {
        zones.push_back(jsonZone((*list)[i], file + ": zone " + std::to_string(i + 1) + ": "));
    }
    return settingsOf(std::move(zones), file);
}

}  // namespace

analysis::ZoneSettings parseZones(const std::string& text, const std::string& file) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
        return parseJson(text, file);
    }
    return parseText(text, file);
}

analysis::ZoneSettings readZoneFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw StreamError("cannot open " + path + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        throw StreamError("cannot read " + path + ": " + std::strerror(errno));
    }
    return parseZones(text.str(), path);
}

}  // namespace trivane::cli
