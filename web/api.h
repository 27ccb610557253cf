// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// What the page calls in the WebAssembly module: plain C functions over the
// libraries, with no command line to parse. Options come as one
// "key=value&key=value" text (URLSearchParams builds it); every result is a
// UTF-8 JSON text that the caller releases with free(). A result is
// {"ok":true,...}, or {"ok":false,"error":"..."} with the message the
// command line would print, without its "trivane-cli: " prefix.
//
// Record paths name files in the module's file system, where the page's
// worker mounts the files the user chose; they are read in slices as the
// analysis streams, never whole.

extern "C" {

/// One set of three phasors in any form the phasor-text reader takes.
/// Options: rotation=abc|acb, precision=0..15, comma=1 (a "," is also a
/// decimal point). The result holds "inputs" (phases A, B, C as they went to
/// the engine), "figures" (rows of label and cells, every figure the command
/// line prints), "notes", "report" (the command line's text report) and
/// "svg" (the phasor diagram the command line draws); a phasor that cannot be
/// read gives "phase" (0, 1 or 2) with the error.
char* trivane_calculate(const char* a, const char* b, const char* c, const char* options);

/// Text pasted into a phase box, read as the window's Paste Phasors reads
/// the clipboard (three phasors or six numbers). Options: comma=1. The result
/// holds "values" (how many the text split into) and "phases" (the text for
/// the boxes of A, B and C), or the error that says why the text gives none.
char* trivane_paste(const char* text, const char* options);

/// What a record says about itself: "header" (the command line's text report
/// header), "warnings" (what the reader met and did, each a sentence, as the
/// command line's "warning:" lines say them), "groups" and "analog" (channel
/// names).
/// Options: filter=full|half|cosine, step=cycle|half|sample|N,
/// basis=recorded|primary|secondary, rotation=abc|acb, reference=CHANNEL,
/// frequency=HZ, from=SECONDS, to=SECONDS, precision=0..15,
/// encoding=utf-8|latin-1|windows-1251|gbk (the code page of text that is not
/// UTF-8, as trivane-cli --encoding takes it; by default the one its bytes
/// fit).
char* trivane_record_describe(const char* path, const char* options);

/// The record's table of windows, as trivane-cli --recording writes it
/// (format=csv|json|text, and the options of trivane_record_describe). The
/// text goes out in chunks through the module's onChunk(bytes, progress)
/// (progress 0..1, or -1 where it cannot be told) as it is made; the result
/// says how many rows there were. A record that breaks off gives the rows
/// before the break, then the error.
char* trivane_record_table(const char* path, const char* options);

/// The timeline picture of group=N (from 0) of the record, as trivane-cli
/// --recording --svg draws it: "svg".
char* trivane_record_timeline(const char* path, const char* options);

/// What happened in the record, as trivane-cli --recording --summary writes
/// it: "text" (the report) and "json" (-f json), from one pass. Options:
/// those of trivane_record_describe but step, from and to (refused, as the
/// command line refuses them with the summary); line_z1, line_z0 and
/// line_length (MAG@DEG or R+jX, and a length with an optional unit; all
/// three or none) to place the fault on the line; reference_voltage, what
/// sags are measured against.
char* trivane_record_summary(const char* path, const char* options);

/// Every change of the record's status channels, as trivane-cli --recording
/// --events writes them (format=csv|json|text; channels=NAME,... keeps
/// those), streamed through onChunk as trivane_record_table streams its
/// rows; the result says how many rows there were.
char* trivane_record_events(const char* path, const char* options);
}
