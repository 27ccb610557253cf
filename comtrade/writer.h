// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "comtrade/config.h"
#include "comtrade/record_content.h"

// COMTRADE files from a record held in memory: the configuration, the data in
// any of the four encodings, the header and information texts, as a .cfg with
// its companions or as one .cff. Whatever the record held is kept: channels,
// ratios, skews, status channels, rates, times and texts.
//
// Where a format cannot hold a channel's values as they are, each value is
// written in whole steps of the channel's a: a channel keeps its own a and b
// where its values are whole steps of them within the format's range, and
// otherwise gets the a and b that spread its values over the whole range, the
// finest steps the format allows; the notes say which. ASCII values stay
// within ±99998, so that 99999 marks a missing sample under every revision.
//
// Text: a 2013 record's fields and texts are UTF-8; 1991 and 1999 take ASCII,
// so there a Latin letter with a mark is written as the plain letter (é as
// e, ß as ss) and any other character beyond ASCII as "?", and the notes say
// which fields changed.
//
// Files are written whole or not at all: each to a new file beside its
// target, renamed over it once all of them are written; the record's own
// files are never replaced.

namespace trivane::comtrade {

/// A record that cannot be written as asked, or a file that could not be
/// written; the message names the file or the field.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ScaleChoice {
    /// Each channel's own steps where the format holds them, else the finest
    /// the format allows over its values.
    Best,
    /// Each channel's a, b, min and max as the configuration gives them, its
    /// values rounded to those steps; a value beyond the format's range is an
    /// error.
    AsGiven,
};

struct WriteOptions {
    int revision = 2013;  ///< 1991, 1999 or 2013
    DataFormat format = DataFormat::Binary32;
    ScaleChoice scaling = ScaleChoice::Best;
    /// CR LF, as COMTRADE text is written; "\n" for tools that want it.
    std::string lineEnd = "\r\n";
};

/// A record in the bytes of its files.
struct EncodedRecord {
    std::string configuration;
    std::string data;
    std::optional<std::string> header;
    std::optional<std::string> information;
    /// The channels as written: their a, b, min and max.
    std::vector<AnalogChannel> analog;
    /// What the files do not hold as the record did, each a sentence.
    std::vector<std::string> notes;
};

/// Whether a record of `revision` can hold data in `format`: 1991 and 1999
/// know ASCII and BINARY only.
bool revisionHolds(int revision, DataFormat format);

/// The record's files' bytes. Throws WriteError where a value cannot be
/// written (AsGiven beyond the range, a float beyond FLOAT32's, a timestamp
/// a timestamp-timed binary record cannot hold).
EncodedRecord encodeRecord(const RecordContent& content, const WriteOptions& options);

/// One .cff: the configuration, information, header and data sections.
std::string combinedFile(const EncodedRecord& encoded, DataFormat format,
                         const std::string& lineEnd = "\r\n");

/// What writeRecord wrote.
struct WrittenRecord {
    std::vector<std::string> files;
    std::vector<std::string> notes;
};

/// Writes the record to `path`: a .cfg (any letter case) with its .dat, and
/// .hdr and .inf where it has those texts, or one .cff (2013 only). Refuses a
/// format the revision lacks and any file the record was read from. Throws
/// WriteError.
WrittenRecord writeRecord(const RecordContent& content, const std::string& path,
                          const WriteOptions& options);

struct FileBytes {
    std::string path;
    std::string bytes;
};

/// Writes every file whole or not at all: each to a new file beside it, all
/// renamed over their targets, in their order, once every one is written;
/// where one cannot be, those not yet renamed are left as they were. Throws
/// WriteError "cannot write PATH: reason".
void writeFilesWhole(const std::vector<FileBytes>& files);

}  // namespace trivane::comtrade
