// SPDX-License-Identifier: GPL-3.0-or-later

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/code_pages.h"
#include "comtrade/writer.h"
#include "formats/line_text.h"
#include "formats/phasor_text.h"
#include "tools/cli/input.h"
#include "tools/cli/recording_run.h"
#include "tools/cli/run.h"
#include "tools/cli/streams.h"
#include "tools/cli/zone_file.h"

namespace {

using trivane::RowFormat;
using trivane::cli::ExitCode;

constexpr const char* kDescription =
    "trivane-cli: symmetrical components of three-phase phasors.\n"
    "\n"
    "Gives the zero-, positive- and negative-sequence components I0, I1 and I2\n"
    "(magnitude and angle in degrees) of three phasors A, B and C, and the\n"
    "unbalance min(|I1|,|I2|) / max(|I1|,|I2|) as ratio and percent, as the\n"
    "Trivane window shows it, or \"Invalid\" when I1 and I2 are both zero.\n"
    "Also, each \"Invalid\" (null in JSON) where its denominator is zero:\n"
    "  VUF %    the IEC voltage unbalance factor |I2| / |I1|\n"
    "  I0/I1 %  the zero-sequence ratio |I0| / |I1|\n"
    "  LVUR %   NEMA MG-1 line-voltage unbalance: the largest deviation of\n"
    "           |A-B|, |B-C|, |C-A| from their mean, over the mean\n"
    "  PVUR %   IEEE phase-voltage unbalance: the same over |A|, |B|, |C|\n"
    "  3I0, 3I2 three times I0 and I2, as relay event reports show them\n"
    "\n"
    "Angles are in degrees, counter-clockwise positive. The phases are taken\n"
    "to turn A-B-C unless --rotation acb is given; A-C-B swaps the roles of I1\n"
    "and I2. Phase A is the reference unless --as-window is given, which folds\n"
    "the angles and lets the phase nearest 0 deg lead as the window does, but\n"
    "does not apply the window's input limits (magnitudes up to 5000, angles\n"
    "within +-720 deg): any finite number is taken.\n"
    "A negative magnitude is read as the opposite phasor: -5@0 is 5@180.\n"
    "\n"
    "The 0.005 rule: as in the window, a component magnitude under 0.005 in\n"
    "the unit entered is set to zero before the ratios are formed, so small\n"
    "units hide a real unbalance (1/1/0.99 in per unit reads 0.00 %; so does an\n"
    "I2 under 5 mA from 1 A CTs). A component angle within 0.005 deg of 0 is\n"
    "set to 0 too, whatever the unit (10@0.003 10@-119.997 10@120.003 gives I1\n"
    "at 0.0000 deg with --precision 4). Enter values with |I1| in the tens or\n"
    "more (primary amperes rather than secondary), or change the limit with\n"
    "--snap (0 turns it off, for magnitudes and angles alike). Text output\n"
    "marks a magnitude set to zero so with \"*\".\n"
    "\n"
    "Numbers have two decimals (--precision), halves rounded away from zero,\n"
    "rounded once from the exact value, and always a \".\" as the decimal\n"
    "point.\n"
    "\n"
    "A phasor is written\n"
    "  10@-120     magnitude 10 at -120 degrees (polar); also 10\u2220-120,\n"
    "              10<-120 and 10\u2220-120\u00B0\n"
    "  12+j24      real part 12, imaginary part 24 (rectangular);\n"
    "              also 12+24i, -4-j6, 3 (real only), j5, -j2\n"
    "  \u2212 (U+2212) is read as a minus sign.\n";

constexpr const char* kFooter =
    "Batch files (--input FILE, or - for standard input):\n"
    "  one set per record, six numbers in delimited fields:\n"
    "      magA,angA,magB,angB,magC,angC      (angles in degrees)\n"
    "  or, with --rectangular, reA,imA,reB,imB,reC,imC; or three fields that\n"
    "  each hold a whole phasor written as above (10\u2220-120;10<120;12+j24).\n"
    "  The delimiter is \",\",\n"
    "  \";\" or a tab (--delimiter), found from the first line when not given.\n"
    "  Fields may be quoted as in RFC 4180 (\"1,5\", \"say \"\"hi\"\"\"); a quoted\n"
    "  number is that number. --decimal-comma reads 1,5 as one and a half.\n"
    "  The first line is a header, skipped and named on standard error as\n"
    "  \"line N: header skipped\", only when none of its fields is a number and\n"
    "  the next line has as many fields. Blank lines and lines starting with\n"
    "  # are skipped. --columns names the six fields (or three phasor fields)\n"
    "  by header name or number (--columns 3,4,5,6,7,8 or\n"
    "  --columns Ia,PhiA,Ib,PhiB,Ic,PhiC); --keep\n"
    "  carries other fields (a timestamp, a meter ID) into every output row.\n"
    "  A line that cannot be calculated is named on standard error as\n"
    "  \"line N: reason\" and skipped; after 20 such lines the rest are only\n"
    "  counted, and the run ends with \"N of M lines skipped\". Every other line\n"
    "  is still written, in input order. The file is read as a stream, so its\n"
    "  size does not matter; results are written as soon as the input pauses,\n"
    "  and after every row when the output is a terminal. --jobs sets how many\n"
    "  threads calculate (default: one per core it may use).\n"
    "\n"
    "Output formats (--format):\n"
    "  text   readable tables (the default)\n"
    "  csv    a header line, then one line per set\n"
    "  json   JSON Lines: one JSON object per set, one per line; null where the\n"
    "         other formats say Invalid\n"
    "  In batch output every row starts with \"line\", the input line number,\n"
    "  then the kept fields, and with --as-window \"leading\", the phase that\n"
    "  leads. CSV and JSON rows end with \"rotation\" (abc or acb).\n"
    "\n"
    "Examples:\n"
    "  trivane-cli 10@0 10@-120 5@120\n"
    "  trivane-cli --as-window 5@120 10@0 10@-120\n"
    "  trivane-cli --precision 4 12+j24 -4-j6 j5\n"
    "  trivane-cli --svg diagram.svg 10@0 10@-120 5@120\n"
    "  trivane-cli --snap 0 1.003466@0.1142 1.000008@-120.2292 0.996538@120.115\n"
    "  trivane-cli --input readings.csv --format csv > results.csv\n"
    "  trivane-cli -i meter.csv --columns 3,4,5,6,7,8 --keep 1,2 -f json\n"
    "  some-export | trivane-cli --input - --format json\n"
    "  trivane-cli --recording fault.cfg --format csv > fault.csv\n"
    "  trivane-cli --recording fault.cfg --at 0.1 --svg at100ms.svg\n"
    "  trivane-cli --recording fault.cfg --summary --line-z1 32.4@84.3 \\\n"
    "      --line-z0 97.2@78 --line-length 80km\n"
    "  trivane-cli --recording fault.cfg --events --channels TRIP,52A -f csv\n"
    "  trivane-cli --recording fault.cfg --impedance --secondary --k0 0.67@-3.2 \\\n"
    "      -f csv > loops.csv\n"
    "  trivane-cli --recording fault.cfg --summary --secondary --zones zones.txt \\\n"
    "      --line-z1 3.24@84.3 --line-z0 9.72@78 --line-length 80km --rx-svg rx.svg\n"
    "  trivane-cli --recording feeder.cfg --harmonics --channels VA,IA -f csv\n"
    "  trivane-cli --recording feeder.cfg --power -f json -p 3\n"
    "  trivane-cli --recording here.cfg --remote there.cfg --summary \\\n"
    "      --line-z1 32.4@84.3 --line-z0 97.2@78 --line-length 80km -f json\n"
    "  trivane-cli --recording fault.cfg --write-comtrade cut.cff --from 0.05 --to 0.3\n"
    "  If an argument starting with \"-\" is taken for an option, put -- before\n"
    "  the phasors: trivane-cli -- -j2 10@0 5@120\n"
    "\n"
    "Records (--recording FILE.cfg or FILE.cff, COMTRADE 1991, 1999 or 2013):\n"
    "  one row per window and three-phase group: time_s (seconds from the first\n"
    "  sample, at the window's end), group, a_magnitude, a_angle_deg, b_..., c_...\n"
    "  (RMS, degrees from the reference channel), then the fields of batch rows,\n"
    "  then frequency_hz, the frequency measured in the window (empty, null in\n"
    "  JSON, \"-\" in text, where none is).\n"
    "  A window that touches missing data is a gap: every value empty (null in\n"
    "  JSON, \"-\" in text), and the rows go on. A component below 1e-9 of its\n"
    "  group's largest phase is zero (--snap does not apply). The text report\n"
    "  starts with what the record says about itself and the groups found.\n"
    "  Groups: three channels, phases A, B, C of one current or voltage, read\n"
    "  from the phase field (A, B, C, L1..L3, R, S, T), the name (IA, Ia1, I_A,\n"
    "  IL1, \"Line1 IB\", \"V L1E\", \"I Phase A\") and the unit (A, V) together,\n"
    "  and named alike but for the phase, or for one input number (F1-IA,\n"
    "  F2-IB, F3-IC). Channels in degrees, hertz or per unit, named as a\n"
    "  magnitude, angle or frequency, DC, neutrals and voltages between phases\n"
    "  are no phase of a group; channels that name a phase but are in no group\n"
    "  are named, with why, as a warning.\n"
    "  Accuracy: on a pure sine at the frequency used, every estimate is within\n"
    "  0.1 % (vector error) of the sine's RMS value. Windows of a whole number\n"
    "  of evenly spaced samples per cycle that the filter fits (at least 4; even\n"
    "  for half, a multiple of 4 for cosine) are exact; others are interpolated,\n"
    "  which holds the bound from 13.5 samples per cycle. A window below it is a\n"
    "  gap, as is one where two samples share a timestamp; standard error says\n"
    "  why, once. A record timed by its timestamps is refused, as a rated one\n"
    "  is, where its samples lie fewer than 4 to the cycle.\n"
    "  No signal: where a group's largest phase is not above ten steps of its\n"
    "  channels' a factor (BINARY and BINARY32 records) nor above 0.1 % of the\n"
    "  largest sample the group has reached so far, its magnitudes are given\n"
    "  but its ratios are \"\u2014\" (null in JSON). Where the reference channel\n"
    "  has no signal (a blown fuse), the angles are measured from the next\n"
    "  channel that has, and standard error says which and from when.\n"
    "  Each channel's skew is applied: a channel sampled late has its phasor\n"
    "  turned back by 360 * f * skew degrees.\n"
    "  Frequency: each window's is measured from the turn of a group's positive\n"
    "  sequence (voltages first) from cycle to cycle over the three cycles\n"
    "  before its end, and stands for the middle of its cycle; none where the\n"
    "  group is dead (below a tenth of its largest so far), where it changes\n"
    "  within the three cycles (an event's onset), or lies further than a\n"
    "  quarter from the declared frequency. A window whose frequency departs\n"
    "  from the declared one by more than the filter holds its bound over\n"
    "  (about 0.1 Hz at 50 Hz for the full and half cycle, 0.039 Hz cosine) is\n"
    "  estimated at its own. The record's first second gives its frequency: where\n"
    "  that departs so, every window is estimated at it or at its own, and a\n"
    "  warning says so; where the rate and a frequency beyond that quarter\n"
    "  disagree, the record is refused. --frequency fixes every window at it.\n"
    "  What a record gets wrong in fields no number needs (a blank time, a date\n"
    "  in the other order, a blank P/S flag, a 0:0 ratio, padding after binary\n"
    "  data) is read past and named as a warning on standard error.\n"
    "  Records from other devices are read as they are written, each oddity\n"
    "  named once as a warning (and in --summary's warnings): a revision year\n"
    "  of no revision is read by the rules its lines' layout follows; a start\n"
    "  or trigger time that is no date is shown as written, and the trigger is\n"
    "  measured from the start only where both are written alike (a trigger\n"
    "  far outside the record is a placeholder: unknown); names that are not\n"
    "  UTF-8 are read in the code page their bytes fit (GBK, Windows-1251, else\n"
    "  Latin-1), or in the one --encoding names; a combined file's section\n"
    "  markers may be written loosely; where the timestamps jump between rate\n"
    "  sections, the record is timed as separate segments, and windows that\n"
    "  would span a gap are gaps; where evenly spaced timestamps contradict a\n"
    "  declared rate, the one whose signal cycles come nearer the nominal\n"
    "  frequency times the samples.\n"
    "  --encoding NAME         utf-8, latin-1, windows-1251 or gbk: the code page\n"
    "                          of text that is not UTF-8\n"
    "  --step cycle|half|sample|N  windows one cycle (default), half a cycle,\n"
    "                          one sample or N samples apart\n"
    "  --at SECONDS            only the window ending there (the last sample at\n"
    "                          or before it), as a single set; --svg then draws\n"
    "                          the first group's phasor diagram\n"
    "  --svg FILE without --at draws the first group's waveforms and |I0|, |I1|,\n"
    "                          |I2| over time\n"
    "  --summary               what happened, as text or one JSON object (-f json):\n"
    "                          the trigger (trigger_s); from when faults were looked\n"
    "                          for (faults_looked_for_from_s: two cycles after the\n"
    "                          first sample; null if the record is shorter); per\n"
    "                          current group each fault: fault_type (AG, BG, CG,\n"
    "                          AB, BC, CA, ABG, BCG, CAG or ABC), faulted_phases\n"
    "                          (channel names),\n"
    "                          inception_s, clearing_s, duration_s, and the\n"
    "                          prefault and fault windows' figures under the row\n"
    "                          fields (the fault's from its largest current a cycle\n"
    "                          or more after inception, a full-cycle window's\n"
    "                          decaying offset taken out); per voltage group each\n"
    "                          sag or swell (kind) as IEC 61000-4-30 measures it\n"
    "                          (one-cycle RMS every half cycle, 90 % and 110 % of\n"
    "                          the reference, 2 % hysteresis; start and end are\n"
    "                          those windows'): phases, start_s, end_s, duration_s\n"
    "                          (null if not ended), residual (the lowest value; a\n"
    "                          swell's highest), residual_percent and reference,\n"
    "                          and curves: its place on the ITIC (CBEMA), SEMI F47\n"
    "                          and IEEE 1668 ride-through curves (limit_percent,\n"
    "                          the curve's voltage at the event's duration;\n"
    "                          severity (1 - V) / (1 - V_curve), a swell's\n"
    "                          (V - 1) / (V_curve - 1), over 1 outside the curve;\n"
    "                          rides_through; null where a curve does not reach)\n"
    "  --line-z1 Z --line-z0 Z --line-length L\n"
    "                          with --summary, the fault's distance from this end\n"
    "                          (location, in L's unit: --line-length 42.5km), by\n"
    "                          the reactance method, or by the Takagi method where\n"
    "                          the record holds pre-fault load (location_method);\n"
    "                          the loop used (location_loop; ground loops\n"
    "                          compensated by k0 = (Z0-Z1)/(3 Z1)) and its\n"
    "                          apparent_impedance. Z1 and Z0 are the whole\n"
    "                          line's, in the ohms of the values shown (primary or\n"
    "                          secondary, see --primary), written 4.1@84.3 or\n"
    "                          0.4+j4.08\n"
    "  --events                one row per change of a status channel, in time\n"
    "                          order: time_s, channel, value (0 or 1); --channels\n"
    "                          NAME,... keeps those channels only\n"
    "  --harmonics             one row per window and channel (--channels NAME,...\n"
    "                          keeps those; default every analog channel): time_s\n"
    "                          (the window's last point), channel, h0 (the DC) and\n"
    "                          h1 ... h50, the harmonic subgroups of IEC 61000-4-7\n"
    "                          (the root sum of squares of the 5 Hz bins at and\n"
    "                          beside each harmonic; RMS, in the channel's unit),\n"
    "                          thd_percent (of the harmonic bins alone) and\n"
    "                          thds_percent (of the subgroups), over h2 to h50.\n"
    "                          The windows are 10 cycles (a system nearer 50 Hz)\n"
    "                          or 12 (nearer 60) of the frequency used, one after\n"
    "                          another; where the samples do not divide a window\n"
    "                          they are interpolated onto its own even grid, which\n"
    "                          holds to 80 % of their Nyquist frequency (they hold\n"
    "                          to all of it where they fall on the grid). A figure\n"
    "                          above that band is empty (null in JSON), never made\n"
    "                          up, and standard error says from which harmonic on\n"
    "                          --interharmonics  also ih0 ... ih49, the centred\n"
    "                          interharmonic subgroups between h and h+1\n"
    "                          --aggregate  one row per 15 windows (150 cycles at\n"
    "                          50 Hz, 180 at 60), each figure the RMS of theirs\n"
    "                          --step cycle|half|sample|N  one-cycle spectra\n"
    "                          instead: h0 ... h15, thd_percent (to the 15th), and\n"
    "                          h2_ratio_percent and h5_ratio_percent, the second\n"
    "                          and fifth harmonics over the fundamental\n"
    "  --power                 one row per one-cycle window (--step) and current\n"
    "                          group, with the voltage group measured with it:\n"
    "                          time_s, group, p_a, q_a, s_a, pf_a (the\n"
    "                          fundamental's; likewise _b, _c), p_total, q_total,\n"
    "                          s_total (the phases' S summed), pf_total; then as\n"
    "                          IEEE 1459 defines them for four wires: p_active\n"
    "                          (every frequency), p_harmonic, s_arithmetic (the\n"
    "                          phases' V*I), se, se1, sen (effective apparent\n"
    "                          power, its fundamental, the rest), p1_pos, q1_pos,\n"
    "                          s1_pos (fundamental positive sequence), su1\n"
    "                          (unbalance), dei, dev, seh (current and voltage\n"
    "                          distortion, harmonic), pf_e (p_active/se), pf1_pos;\n"
    "                          and power_unit, the product of the channels' units\n"
    "                          (kV and A give kW; Q is then in kvar, S in kVA).\n"
    "                          Q is positive where the current lags the voltage\n"
    "                          (an inductive load); a power factor is positive\n"
    "                          where the current lags and negative where it leads,\n"
    "                          and empty where there is no signal\n"
    "  --rms-scaled            the record's samples are its values divided by\n"
    "                          sqrt(2), so that a sine's peak reads its RMS value:\n"
    "                          they are multiplied by sqrt(2) before estimation\n"
    "  --impedance             the six loop impedances a distance relay measures,\n"
    "                          one row per window and current group that has a\n"
    "                          voltage group (the one named alike, else on the same\n"
    "                          circuit, else the first): time_s, group, then R and X\n"
    "                          of each loop: z_ag_r_ohm, z_ag_x_ohm, z_bg_..., z_cg_,\n"
    "                          z_ab_, z_bc_, z_ca_...; AG is VA / (IA + k0 3I0), AB\n"
    "                          is (VA - VB) / (IA - IB). A loop whose current is not\n"
    "                          above the group's no-signal level (as for the rows'\n"
    "                          ratios) is empty (null in JSON, \"-\" in text). Ohms of\n"
    "                          the values shown (--primary, --secondary; kV over A\n"
    "                          is scaled); where the units are not volts over\n"
    "                          amperes, standard error says so. A full-cycle window\n"
    "                          passes part of a decaying offset: in a fault's first\n"
    "                          cycles a large offset can move the loops by 10 % or\n"
    "                          more; --filter cosine is far less moved by it\n"
    "  --k0 MAG@DEG            the ground loops' k0 (default: (Z0-Z1)/(3 Z1) from\n"
    "                          --line-z1 and --line-z0); --re-rl R --xe-xl X instead\n"
    "                          compensate R and X apart, as relays set so do; with\n"
    "                          none of these the ground loops are empty\n"
    "  --zones FILE            with --summary, when each loop first came into each\n"
    "                          zone and when it left (zones: window_step_s, entries\n"
    "                          of group, loop, zone, entered_s, left_s, stayed_s,\n"
    "                          and notes), on windows a quarter cycle apart (half a\n"
    "                          cycle where timestamps time the samples); with\n"
    "                          --rx-svg, the zones drawn. The file: see below\n"
    "  --rx-svg FILE           with --summary or --impedance, the R-X diagram of the\n"
    "                          faults: the line (with --line-z1), the zones, each\n"
    "                          faulted loop's impedance from the pre-fault window to\n"
    "                          a cycle past the clearing, one mark per window (a\n"
    "                          quarter cycle apart), and the fault window's point\n"
    "                          labelled with its R + jX\n"
    "\n"
    "Zones files (--zones FILE), in the ohms of the values shown:\n"
    "  text, one zone characteristic a line, \"#\" starts a comment:\n"
    "      NAME LOOPS mho REACH ANGLE [OFFSET]\n"
    "      NAME LOOPS quad REACTIVE_REACH RESISTIVE_REACH LINE_ANGLE [TILT]\n"
    "  LOOPS is ground, phase or both; a zone may have a ground and a phase\n"
    "  characteristic; at most five zones. A mho is the circle whose diameter runs\n"
    "  from REACH at ANGLE degrees back through the origin to OFFSET behind it. A\n"
    "  quad lies below its reactance line (through X = REACTIVE_REACH, tilted TILT\n"
    "  degrees, negative down towards +R), between blinders parallel to LINE_ANGLE\n"
    "  crossing R = +-RESISTIVE_REACH, and above the directional line through the\n"
    "  origin 15 degrees below the R axis. For example:\n"
    "      Z1 both   mho  25.9 84\n"
    "      Z2 ground quad 38.9 20 84 -3\n"
    "      Z2 phase  mho  38.9 84\n"
    "      Z3 both   mho  64.8 84 2\n"
    "  or JSON: {\"zones\": [{\"name\": \"Z1\", \"loops\": \"both\", \"shape\": \"mho\",\n"
    "  \"reach\": 25.9, \"angle\": 84, \"offset\": 0}, {\"name\": \"Z2\", \"loops\": \"ground\",\n"
    "  \"shape\": \"quad\", \"reactive_reach\": 38.9, \"resistive_reach\": 20, \"angle\": 84,\n"
    "  \"tilt\": -3}]}; loops, offset and tilt may be left out (both, 0, 0).\n"
    "  --remote FILE           with --summary, the record of the line's other end,\n"
    "                          summarised beside this one (remote), both put on this\n"
    "                          record's time (alignment: offset_s, by clocks,\n"
    "                          inception or given, clock_difference_s, time zone\n"
    "                          hours taken out as time_zone_offset_s, explanation):\n"
    "                          by the clocks (time codes applied) where the fault's\n"
    "                          inception in both agrees with them within two\n"
    "                          samples, else by the inception; with the line, each\n"
    "                          fault located from both ends (two_ended: location,\n"
    "                          method, synchronisation_angle_deg; synchronised,\n"
    "                          which needs one time base, and unsynchronised, which\n"
    "                          finds the remote end's angle itself; each end's\n"
    "                          single-ended result), neither biased by the fault\n"
    "                          resistance, the infeed or Z0\n"
    "  --remote-offset S       where the remote record's first sample lies on this\n"
    "                          record's time, in seconds, instead of what the clocks\n"
    "                          and the inception say (by: given)\n"
    "  --write-comtrade OUT    the record written again as COMTRADE: OUT.cfg with\n"
    "                          its .dat (and .hdr, .inf) or one OUT.cff (2013);\n"
    "                          --format-out ascii|binary|binary32|float32 (default:\n"
    "                          the record's own), --revision-out 1999|2013 (default\n"
    "                          2013; 1999 holds ASCII and BINARY, and ASCII text,\n"
    "                          other characters written plain or as ?), --from and\n"
    "                          --to the samples of a stretch, --channels NAME,...\n"
    "                          only those channels. A channel whose steps the format\n"
    "                          cannot hold is written in the finest it allows, and\n"
    "                          standard error says so. The record read is never\n"
    "                          written over; each file is written beside its target\n"
    "                          and renamed\n"
    "\n"
    "Exit codes:\n"
    "  0  every set was calculated\n"
    "  1  some sets could not be calculated (each is named on standard error);\n"
    "     with --recording, no whole window ends in the record or the range, or\n"
    "     every window is a gap; with --at, the window is a gap or no whole\n"
    "     window ends there\n"
    "  2  the command line is wrong (a zones file too)\n"
    "  3  a file could not be opened, read or written (also --help and\n"
    "     --version)\n"
    "  4  a record (--recording) cannot be read or analysed as asked; the\n"
    "     message names the file and the line or sample\n"
    "  5  a record's data breaks off (cut short, or damaged at the sample the\n"
    "     message names): what the samples before the break show was written\n"
    "     (the windows, if a whole one ends before it, and --svg's timeline of\n"
    "     them; the --summary, which says where the data stops; the --events;\n"
    "     with --write-comtrade, the samples before it), and the message says\n"
    "     where it breaks\n";

struct CommandLine {
    std::vector<std::string> phasors;
    std::string input;
    RowFormat format = RowFormat::Text;
    int precision = 2;
    bool asWindow = false;
    std::string svg;
    trivane::PhaseRotation rotation = trivane::PhaseRotation::ABC;
    double snap = 0.005;
    unsigned jobs = 0;
    trivane::cli::BatchSettings batch;
    std::string recording;
    trivane::cli::RecordingRunOptions record;
};

// "cycle", "half", "sample" or a whole number of samples.
std::optional<trivane::recording::WindowStep> stepNamed(const std::string& text) {
    using Kind = trivane::recording::WindowStep::Kind;
    if (text == "cycle") {
        return trivane::recording::WindowStep{Kind::Cycle, 1};
    }
    if (text == "half") {
        return trivane::recording::WindowStep{Kind::HalfCycle, 1};
    }
    if (text == "sample") {
        return trivane::recording::WindowStep{Kind::Samples, 1};
    }
    std::uint64_t samples = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), samples);
    if (error != std::errc() || end != text.data() + text.size() || samples == 0) {
        return std::nullopt;
    }
    return trivane::recording::WindowStep{Kind::Samples, samples};
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "trivane-cli: %s\nRun with --help for more information.\n",
                 message.c_str());
    return static_cast<int>(ExitCode::Usage);
}

int run(const CommandLine& line) {
    if (!line.recording.empty()) {
        trivane::cli::RecordingRunOptions record = line.record;
        record.path = line.recording;
        record.format = line.format;
        record.decimals = line.precision;
        record.svgPath = line.svg;
        record.settings.rotation = line.rotation;
        return static_cast<int>(trivane::cli::runRecording(record, stdout, stderr));
    }
    const trivane::cli::RunOptions options{
        line.format,
        line.precision,
        line.asWindow ? trivane::ReportReference::LikeWindow : trivane::ReportReference::PhaseA,
        {line.snap, line.rotation},
        line.batch,
        line.jobs};

    if (!line.input.empty()) {
        if (line.input == "-") {
            return static_cast<int>(trivane::cli::runBatch(stdin, options, stdout, stderr));
        }
        std::FILE* input = std::fopen(line.input.c_str(), "rb");
        if (input == nullptr) {
            std::fprintf(stderr, "trivane-cli: cannot open %s: %s\n", line.input.c_str(),
                         std::strerror(errno));
            return static_cast<int>(ExitCode::Io);
        }
        const ExitCode code = trivane::cli::runBatch(input, options, stdout, stderr);
        std::fclose(input);
        return static_cast<int>(code);
    }

    if (line.phasors.size() != 3) {
        return usageError("give three phasors A B C, or --input FILE");
    }
    std::array<trivane::Phasor, 3> phases;
    try {
        for (std::size_t i = 0; i < 3; ++i) {
            phases[i] = trivane::parsePhasor(line.phasors[i]);
        }
    } catch (const trivane::PhasorSyntaxError& error) {
        return usageError(error.what());
    }
    return static_cast<int>(trivane::cli::runSingle(phases, line.svg, options, stdout, stderr));
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    CLI::App app{kDescription, "trivane-cli"};
    app.footer(kFooter);
    app.set_version_flag("--version", "trivane-cli " TRIVANE_VERSION);
    auto* phasors =
        app.add_option("phasors", line.phasors, "Phasors of phases A, B and C (one set)");
    auto* input = app.add_option("-i,--input", line.input,
                                 "Read sets from FILE (- for standard input), one per line");
    const std::map<std::string, RowFormat> formats{
        {"text", RowFormat::Text}, {"csv", RowFormat::Csv}, {"json", RowFormat::Json}};
    app.add_option("-f,--format", line.format, "Output format (see below)")
        ->transform(CLI::CheckedTransformer(formats).description(""))
        // Added last so that it runs first: only the names, not the enum's
        // numbers the transformer would also let through.
        ->transform(CLI::IsMember({"text", "csv", "json"}))
        ->type_name("TEXT")
        ->default_str("text");
    app.add_option("-p,--precision", line.precision, "Decimal places of every number")
        ->check(CLI::Range(0, 15))
        ->capture_default_str();
    auto* asWindow =
        app.add_flag("-w,--as-window", line.asWindow,
                     "Fold the angles and let the phase nearest 0 deg lead, as the window does");
    auto* svg =
        app.add_option("--svg", line.svg,
                       "Also draw the phasor diagram of the one set (or the --at window), or a "
                       "record's timeline, into FILE (SVG)")
            ->type_name("FILE");
    input->excludes(phasors)->type_name("FILE");
    const std::map<std::string, trivane::PhaseRotation> rotations{
        {"abc", trivane::PhaseRotation::ABC}, {"acb", trivane::PhaseRotation::ACB}};
    auto* rotation =
        app.add_option("--rotation", line.rotation,
                       "Phase rotation, abc (the default) or acb; acb swaps I1 and I2; with "
                       "--summary, in place of the rotation the record's data run in")
            ->transform(CLI::CheckedTransformer(rotations).description(""))
            ->transform(CLI::IsMember({"abc", "acb"}))
            ->type_name("ORDER");
    // The option parser's own range check would write its bounds with all
    // three hundred digits.
    const CLI::Validator snapRange(
        [](std::string& text) {
            double value = 0.0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            const bool number = error == std::errc() && end == text.data() + text.size();
            return number && value >= 0.0 && value <= 1e300
                       ? std::string()
                       : "Value " + text + " not in range 0 to 1e300";
        },
        "FLOAT in [0 - 1e+300]", "snap range");
    auto* snap =
        app.add_option("--snap", line.snap,
                       "Set components under VALUE to zero, as the window does at 0.005; 0: never")
            ->check(snapRange)
            ->type_name("VALUE")
            ->default_str("0.005");
    app.add_option("--columns", line.batch.columns,
                   "The six value fields of a batch, or its three phasor fields, by header "
                   "name or number (1 is the first)")
        ->delimiter(',')
        ->expected(3, 6)
        ->type_name("LIST")
        ->needs(input);
    app.add_option("--keep", line.batch.keep,
                   "Batch fields to carry into every output row, by header name or number")
        ->delimiter(',')
        ->type_name("LIST")
        ->needs(input);
    const std::map<std::string, char> delimiters{
        {",", ','}, {";", ';'}, {"tab", '\t'}, {"\t", '\t'}};
    std::string delimiter;
    app.add_option("--delimiter", delimiter,
                   "Field delimiter of a batch: , ; or tab (default: found)")
        ->check(CLI::IsMember({",", ";", "tab", "\t"}))
        ->type_name("CHAR")
        ->needs(input);
    app.add_flag("--decimal-comma", line.batch.decimalComma,
                 "Batch numbers are written 1,5 (delimiter ; or quoted fields)")
        ->needs(input);
    app.add_flag("--rectangular", line.batch.rectangular,
                 "Batch fields hold re, im pairs instead of magnitude, angle")
        ->needs(input);
    app.add_option("-j,--jobs", line.jobs,
                   "Threads that calculate a batch (default: one per core it may use)")
        ->check(CLI::Range(1U, 256U))
        ->type_name("N")
        ->needs(input);

    auto* recording =
        app.add_option("--recording", line.recording,
                       "Read a COMTRADE record (FILE.cfg with its .dat, or FILE.cff) and give "
                       "its phasors and components window by window")
            ->type_name("FILE")
            ->excludes(input)
            ->excludes(phasors)
            ->excludes(snap)
            ->excludes(asWindow);
    std::string step;
    app.add_option("--step", step, "Windows one cycle, half a cycle, one sample or N samples apart")
        ->type_name("cycle|half|sample|N")
        ->default_str("cycle")
        ->needs(recording);
    auto& settings = line.record.settings;
    auto* from =
        app.add_option("--from", settings.fromSeconds,
                       "Only windows ending at or after SECONDS (--write-comtrade: samples)")
            ->type_name("SECONDS")
            ->needs(recording);
    auto* to =
        app.add_option("--to", settings.toSeconds,
                       "Only windows ending at or before SECONDS (--write-comtrade: samples)")
            ->type_name("SECONDS")
            ->needs(recording);
    app.add_option("--at", line.record.at, "Only the window ending at SECONDS, reported as one set")
        ->type_name("SECONDS")
        ->needs(recording)
        ->excludes(from)
        ->excludes(to);
    const std::map<std::string, trivane::recording::PhasorFilter> filters{
        {"full", trivane::recording::PhasorFilter::FullCycle},
        {"half", trivane::recording::PhasorFilter::HalfCycle},
        {"cosine", trivane::recording::PhasorFilter::Cosine}};
    app.add_option("--filter", settings.filter,
                   "Phasor estimate: full-cycle DFT (full, the default), half-cycle DFT (half) "
                   "or cosine filter (cosine)")
        ->transform(CLI::CheckedTransformer(filters).description(""))
        ->transform(CLI::IsMember({"full", "half", "cosine"}))
        ->type_name("FILTER")
        ->needs(recording);
    std::vector<std::string> currents;
    std::vector<std::string> voltages;
    app.add_option("--currents", currents,
                   "The current group's channels A,B,C by name, instead of the current "
                   "groups found (the voltage groups stay); it comes first")
        ->delimiter(',')
        ->expected(3)
        ->type_name("IA,IB,IC")
        ->needs(recording);
    app.add_option("--voltages", voltages,
                   "The voltage group's channels A,B,C by name, instead of the voltage "
                   "groups found (the current groups stay); it comes first")
        ->delimiter(',')
        ->expected(3)
        ->type_name("VA,VB,VC")
        ->needs(recording);
    app.add_option("--reference", settings.reference,
                   "The channel angles are measured from (default: phase A of the voltages, "
                   "else of the first group)")
        ->type_name("CHANNEL")
        ->needs(recording);
    app.add_option("--frequency", settings.frequencyHz,
                   "The system frequency in Hz, where the record gives none or to override it: "
                   "every window is estimated at it, whatever is measured")
        ->check(CLI::PositiveNumber)
        ->type_name("HZ")
        ->needs(recording);
    bool primaryBasis = false;
    bool secondaryBasis = false;
    auto* primary = app.add_flag("--primary", primaryBasis,
                                 "Values converted to primary with each channel's "
                                 "ratio (default: as recorded)")
                        ->needs(recording);
    app.add_flag("--secondary", secondaryBasis,
                 "Values converted to secondary with each channel's ratio")
        ->needs(recording)
        ->excludes(primary);
    std::string encoding;
    app.add_option("--encoding", encoding,
                   "The code page of the record's names and texts where they are not UTF-8: "
                   "utf-8, latin-1, windows-1251 or gbk (default: the one their bytes fit)")
        ->type_name("NAME")
        ->needs(recording);
    app.add_flag("--rms-scaled", settings.rmsScaled,
                 "The record's samples read a sine's RMS value at its peak: multiply them by "
                 "sqrt(2)")
        ->needs(recording);
    svg->excludes(input);

    bool summary = false;
    bool events = false;
    auto* summaryFlag =
        app.add_flag("--summary", summary,
                     "What happened in the record: the trigger, each fault (type, stages, "
                     "phases, inception, clearing, figures, place on the line, warnings), each "
                     "change that is no fault, and each voltage sag or swell, as text or JSON")
            ->needs(recording);
    auto* eventsFlag = app.add_flag("--events", events,
                                    "Every change of the record's status channels: time_s, "
                                    "channel, value, as text, CSV or JSON Lines")
                           ->needs(recording)
                           ->excludes(summaryFlag);
    for (const char* name : {"--at", "--step", "--from", "--to", "--svg"}) {
        summaryFlag->excludes(app.get_option(name));
        eventsFlag->excludes(app.get_option(name));
    }
    bool impedance = false;
    auto* impedanceFlag =
        app.add_flag("--impedance", impedance,
                     "The loop impedances AG, BG, CG, AB, BC and CA window by window: R and X in "
                     "ohms, as text, CSV or JSON Lines")
            ->needs(recording)
            ->excludes(summaryFlag)
            ->excludes(eventsFlag);
    for (const char* name : {"--at", "--svg"}) {
        impedanceFlag->excludes(app.get_option(name));
    }
    std::string k0Text;
    auto* k0 = app.add_option("--k0", k0Text,
                              "The ground loops' k0 = (Z0 - Z1) / (3 Z1) (default: from "
                              "--line-z1 and --line-z0)")
                   ->type_name("MAG@DEG")
                   ->needs(recording);
    std::optional<double> reRl;
    std::optional<double> xeXl;
    auto* reRlOption = app.add_option("--re-rl", reRl,
                                      "The ground loops compensated in R and X apart: RE/RL = "
                                      "(R0 - R1) / (3 R1), with --xe-xl")
                           ->type_name("VALUE")
                           ->needs(recording)
                           ->excludes(k0);
    auto* xeXlOption = app.add_option("--xe-xl", xeXl, "With --re-rl: XE/XL = (X0 - X1) / (3 X1)")
                           ->type_name("VALUE")
                           ->needs(recording)
                           ->excludes(k0);
    reRlOption->needs(xeXlOption);
    xeXlOption->needs(reRlOption);
    std::string zonesPath;
    auto* zonesOption =
        app.add_option("--zones", zonesPath,
                       "A file of distance zones (see below): --summary gives when each loop came "
                       "into each, --rx-svg draws them")
            ->type_name("FILE")
            ->needs(recording);
    auto* rxSvg = app.add_option("--rx-svg", line.record.rxSvgPath,
                                 "With --summary or --impedance, also draw the R-X diagram of the "
                                 "faults' loops into FILE (SVG)")
                      ->type_name("FILE")
                      ->needs(recording);
    bool harmonics = false;
    bool power = false;
    auto* harmonicsFlag =
        app.add_flag("--harmonics", harmonics,
                     "The harmonics of each window and channel: the 10- or 12-cycle windows' "
                     "subgroups h0 to h50, THD and THDS, or with --step one-cycle spectra")
            ->needs(recording)
            ->excludes(summaryFlag)
            ->excludes(eventsFlag)
            ->excludes(impedanceFlag);
    auto* powerFlag = app.add_flag("--power", power,
                                   "Power per phase and in total for each current group and "
                                   "the voltage group measured with it, window by window")
                          ->needs(recording)
                          ->excludes(summaryFlag)
                          ->excludes(eventsFlag)
                          ->excludes(impedanceFlag)
                          ->excludes(harmonicsFlag);
    for (const char* name : {"--at", "--svg"}) {
        harmonicsFlag->excludes(app.get_option(name));
        powerFlag->excludes(app.get_option(name));
    }
    app.add_flag("--interharmonics", line.record.interharmonics,
                 "With --harmonics, also the centred interharmonic subgroups ih0 to ih49")
        ->needs(harmonicsFlag);
    app.add_flag("--aggregate", line.record.aggregate,
                 "With --harmonics, one row per 15 windows (150 cycles at 50 Hz, 180 at 60), "
                 "each figure their RMS")
        ->needs(harmonicsFlag)
        ->excludes(app.get_option("--step"));
    std::string lineZ1;
    std::string lineZ0;
    std::string lineLength;
    auto* z1 = app.add_option("--line-z1", lineZ1,
                              "The line's positive-sequence impedance over its whole length, in "
                              "the ohms of the values shown (primary or secondary)")
                   ->type_name("MAG@DEG")
                   ->needs(recording);
    auto* z0 = app.add_option("--line-z0", lineZ0,
                              "The line's zero-sequence impedance over its whole length")
                   ->type_name("MAG@DEG")
                   ->needs(recording);
    auto* length = app.add_option("--line-length", lineLength,
                                  "The line's length: a number and an optional unit word (42.5km, "
                                  "26.4 mi); the fault's place is given in the same")
                       ->type_name("LENGTH")
                       ->needs(recording);
    z1->needs(z0)->needs(length);
    z0->needs(z1)->needs(length);
    length->needs(z1)->needs(z0);
    app.add_option("--reference-voltage", line.record.summary.referenceVoltage,
                   "The voltage sags and swells are measured against (phase to neutral, RMS, in "
                   "the unit of the values; default: the voltage before the first event)")
        ->check(CLI::PositiveNumber)
        ->type_name("VALUE")
        ->needs(summaryFlag);
    std::vector<std::string> channels;
    auto* channelsOption =
        app.add_option("--channels", channels,
                       "With --events, only the changes of these status channels; with "
                       "--harmonics, only these analog channels; with --write-comtrade, only "
                       "these channels")
            ->delimiter(',')
            ->type_name("NAME,...")
            ->needs(recording);
    auto* remote = app.add_option("--remote", line.record.remotePath,
                                  "With --summary, the record of the line's other end: both "
                                  "aligned on this record's time and, given the line, each "
                                  "fault located from both ends")
                       ->type_name("FILE")
                       ->needs(summaryFlag);
    app.add_option("--remote-offset", line.record.remoteOffsetSeconds,
                   "Where the remote record's first sample lies on this record's time, instead "
                   "of what the clocks and the fault's inception say")
        ->type_name("SECONDS")
        ->needs(remote);
    auto* write = app.add_option("--write-comtrade", line.record.writePath,
                                 "Write the record again as COMTRADE: OUT.cfg (with its .dat) "
                                 "or OUT.cff; --from/--to cut it, --channels picks channels")
                      ->type_name("OUT")
                      ->needs(recording);
    std::string formatOut;
    app.add_option("--format-out", formatOut,
                   "The data format --write-comtrade writes: ascii, binary, binary32 or "
                   "float32 (default: the record's own)")
        ->check(CLI::IsMember({"ascii", "binary", "binary32", "float32"}))
        ->type_name("FORMAT")
        ->needs(write);
    app.add_option("--revision-out", line.record.writeRevision,
                   "The revision --write-comtrade writes: 1999 or 2013")
        ->check(CLI::IsMember({1999, 2013}))
        ->type_name("YEAR")
        ->default_str("2013")
        ->needs(write);
    for (const char* name :
         {"--summary", "--events", "--at", "--step", "--svg", "--filter", "--currents",
          "--voltages", "--reference", "--frequency", "--primary", "--secondary", "--rms-scaled",
          "--impedance", "--harmonics", "--power"}) {
        write->excludes(app.get_option(name));
    }

    // Phasors such as -j2 would otherwise be taken for options; CLI11 takes
    // the arguments last first.
    std::vector<std::string> arguments =
        trivane::cli::shieldNegativePhasors(std::vector<std::string>(argv + 1, argv + argc));
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() != 0) {
            return usageError(error.what());
        }
        // --help or --version: written like any other output, and a failure
        // to write it said like any other.
        app.exit(error);
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "trivane-cli: cannot write the output: %s\n",
                         std::strerror(errno));
            return static_cast<int>(ExitCode::Io);
        }
        return 0;
    }
    // A time that is not a number would pick a window no one asked for.
    for (const auto& [name, value] :
         {std::pair{"--at", line.record.at}, std::pair{"--from", settings.fromSeconds},
          std::pair{"--to", settings.toSeconds},
          std::pair{"--remote-offset", line.record.remoteOffsetSeconds}}) {
        if (value && !std::isfinite(*value)) {
            return usageError(std::string(name) + ": " + std::to_string(*value) +
                              " is not a number of seconds");
        }
    }
    if (!delimiter.empty()) {
        line.batch.delimiter = delimiters.at(delimiter);
    }
    if (!step.empty()) {
        const auto named = stepNamed(step);
        if (!named) {
            return usageError("--step: cycle, half, sample or a whole number of samples");
        }
        settings.step = *named;
    }
    if (currents.size() == 3) {
        settings.currents = {currents[0], currents[1], currents[2]};
    }
    if (voltages.size() == 3) {
        settings.voltages = {voltages[0], voltages[1], voltages[2]};
    }
    if (channelsOption->count() > 0 && !events && !harmonics && line.record.writePath.empty()) {
        return usageError("--channels requires --events, --harmonics or --write-comtrade");
    }
    if (summary) {
        if (line.format == RowFormat::Csv) {
            return usageError("--summary: the format is text or json");
        }
        line.record.mode = trivane::cli::RecordingMode::Summary;
    } else if (events) {
        line.record.mode = trivane::cli::RecordingMode::Events;
        line.record.statusChannels = channels;
    } else if (impedance) {
        line.record.mode = trivane::cli::RecordingMode::Impedance;
    } else if (harmonics) {
        line.record.mode = trivane::cli::RecordingMode::Harmonics;
        line.record.spectrumChannels = channels;
        line.record.oneCycleSpectra = !step.empty();
    } else if (power) {
        line.record.mode = trivane::cli::RecordingMode::Power;
    } else if (!line.record.writePath.empty()) {
        if (line.format == RowFormat::Csv) {
            return usageError("--write-comtrade: the format is text or json");
        }
        line.record.mode = trivane::cli::RecordingMode::Write;
        line.record.writeChannels = channels;
        const std::map<std::string, trivane::comtrade::DataFormat> dataFormats{
            {"ascii", trivane::comtrade::DataFormat::Ascii},
            {"binary", trivane::comtrade::DataFormat::Binary},
            {"binary32", trivane::comtrade::DataFormat::Binary32},
            {"float32", trivane::comtrade::DataFormat::Float32}};
        if (!formatOut.empty()) {
            line.record.writeFormat = dataFormats.at(formatOut);
        }
        std::string extension = std::filesystem::path(line.record.writePath).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".cfg" && extension != ".cff") {
            return usageError("--write-comtrade: OUT ends in .cfg (written with its .dat) or .cff");
        }
        if (extension == ".cff" && line.record.writeRevision != 2013) {
            return usageError("--write-comtrade: one .cff file is a 2013 form; write a .cfg for " +
                              std::to_string(line.record.writeRevision));
        }
        if (line.record.writeFormat && !trivane::comtrade::revisionHolds(
                                           line.record.writeRevision, *line.record.writeFormat)) {
            return usageError("--format-out: " +
                              std::string(trivane::comtrade::formatName(*line.record.writeFormat)) +
                              " is a 2013 data format; a " +
                              std::to_string(line.record.writeRevision) +
                              " record is ASCII or BINARY");
        }
    }
    // What each of these adds to: an option that adds to nothing asked for
    // would be taken and do nothing.
    const bool drawing = rxSvg->count() > 0;
    if (z1->count() > 0 && !summary && !impedance) {
        return usageError("--line-z1, --line-z0, --line-length: with --summary or --impedance");
    }
    if ((k0->count() > 0 || reRlOption->count() > 0) && !impedance && !drawing &&
        zonesOption->count() == 0) {
        return usageError("--k0, --re-rl, --xe-xl: with --impedance, --zones or --rx-svg");
    }
    if (zonesOption->count() > 0 && !summary && !drawing) {
        return usageError("--zones: with --summary or --rx-svg");
    }
    if (drawing && !summary && !impedance) {
        return usageError("--rx-svg: with --summary or --impedance");
    }
    if (k0->count() > 0) {
        try {
            const trivane::Phasor value = trivane::parsePhasor(k0Text);
            if (!std::isfinite(value.magnitude) || !std::isfinite(value.angleDegrees)) {
                throw trivane::PhasorSyntaxError("not finite");
            }
            line.record.compensation = trivane::analysis::GroundCompensation::ofK0(
                std::polar(value.magnitude, value.angleDegrees * std::numbers::pi / 180.0));
        } catch (const trivane::PhasorSyntaxError&) {
            return usageError("--k0: " + k0Text + " is not a k0 (MAG@DEG or RE+jIM)");
        }
    }
    if (reRl && xeXl) {
        if (!std::isfinite(*reRl) || !std::isfinite(*xeXl)) {
            return usageError("--re-rl, --xe-xl: finite numbers");
        }
        line.record.compensation = trivane::analysis::GroundCompensation::ofSeparate(*reRl, *xeXl);
    }
    if (!zonesPath.empty()) {
        try {
            line.record.zones = trivane::cli::readZoneFile(zonesPath);
        } catch (const trivane::cli::ZoneFileError& error) {
            return usageError(error.what());
        } catch (const trivane::cli::StreamError& error) {
            std::fprintf(stderr, "trivane-cli: %s\n", error.what());
            return static_cast<int>(ExitCode::Io);
        }
    }
    if (!lineZ1.empty()) {
        const trivane::LineReading lineModel = trivane::readLine(
            {"--line-z1", lineZ1}, {"--line-z0", lineZ0}, {"--line-length", lineLength});
        if (!lineModel.model) {
            return usageError(lineModel.problem);
        }
        line.record.summary.line = *lineModel.model;
    }
    if (!encoding.empty()) {
        line.record.text.codePage = trivane::comtrade::codePageNamed(encoding);
        if (!line.record.text.codePage) {
            return usageError("--encoding: " + encoding + " is none of " +
                              std::string(trivane::comtrade::codePageNames()));
        }
    }
    line.record.summary.rotationGiven = rotation->count() > 0;
    if (primaryBasis) {
        settings.basis = trivane::comtrade::ValueBasis::Primary;
    } else if (secondaryBasis) {
        settings.basis = trivane::comtrade::ValueBasis::Secondary;
    }
    try {
        return run(line);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "trivane-cli: there is not enough memory\n");
        return static_cast<int>(line.recording.empty() ? ExitCode::SetsFailed : ExitCode::Record);
    }
}
