// SPDX-License-Identifier: GPL-3.0-or-later
// The page's C API in the WebAssembly module, held to the native trivane-cli:
// what the page shows and downloads must be what the command line writes,
// byte for byte. Records are put in the module's file system under the same
// paths as on disk, so that even the messages naming them match.
//
//   TRIVANE_MODULE=build/web/web/trivane-module.js TRIVANE_CLI=build/dev/tools/trivane-cli \
//   TRIVANE_SAMPLES=tests/comtrade/data \
//   TRIVANE_FAULT_WRITER=build/dev/tests/web/fault_record_writer node --test tests/web/api_test.mjs

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

const require = createRequire(import.meta.url);
const modulePath = process.env.TRIVANE_MODULE;
const cli = process.env.TRIVANE_CLI;
const samples = process.env.TRIVANE_SAMPLES;
const faultWriter = process.env.TRIVANE_FAULT_WRITER;
for (const [name, value] of Object.entries({TRIVANE_MODULE: modulePath, TRIVANE_CLI: cli,
                                            TRIVANE_SAMPLES: samples,
                                            TRIVANE_FAULT_WRITER: faultWriter})) {
  if (!value || !fs.existsSync(value)) {
    throw new Error(`${name} must name an existing file (${value})`);
  }
}

let trivane;
before(async () => {
  // As the page does: the binary handed over, not fetched.
  const wasmBinary = fs.readFileSync(modulePath.replace(/\.js$/, '.wasm'));
  trivane = await require(path.resolve(modulePath))({wasmBinary, print() {}, printErr() {}});
});

function call(name, ...args) {
  const pointer = trivane.ccall(name, 'number', args.map(() => 'string'), args);
  try {
    return JSON.parse(trivane.UTF8ToString(pointer));
  } finally {
    trivane._free(pointer);
  }
}

function runCli(args) {
  const run = spawnSync(cli, args, {encoding: 'buffer'});
  // The reader's warnings come first, on lines of their own; the page gives
  // them with the record's description.
  const stderr = run.stderr.toString();
  const lines = stderr.split('\n');
  const warnings = lines.filter((l) => l.startsWith('trivane-cli: warning: '));
  return {status: run.status, stdout: run.stdout,
          stderr: lines.filter((l) => !l.startsWith('trivane-cli: warning: ')).join('\n'),
          warnings: warnings.map((l) => l.slice('trivane-cli: warning: '.length))};
}

// The file at `file` on disk, also in the module's file system at the same path.
function share(file) {
  trivane.FS.mkdirTree(path.dirname(file));
  trivane.FS.writeFile(file, fs.readFileSync(file));
}

function tableOf(config, options, entry = 'trivane_record_table') {
  const chunks = [];
  const progress = [];
  trivane.onChunk = (bytes, fraction) => {
    chunks.push(Buffer.from(bytes));
    progress.push(fraction);
  };
  try {
    const result = call(entry, config, new URLSearchParams(options).toString());
    return {result, bytes: Buffer.concat(chunks), progress};
  } finally {
    trivane.onChunk = null;
  }
}

function cliArgsOf(options) {
  const args = [];
  for (const [key, value] of Object.entries(options)) {
    if (key === 'basis') {
      args.push(`--${value}`);
    } else if (key === 'format') {
      args.push('-f', value);
    } else {
      args.push(`--${key}`, value);
    }
  }
  return args;
}

describe('calculator', () => {
  const sets = [
    {phasors: ['10@0', '10@-120', '5@120'], options: {}},
    {phasors: ['10@0', '10@-120', '5@120'], options: {rotation: 'acb', precision: '4'}},
    {phasors: ['12+j24', '-4-j6', 'j5'], options: {precision: '0'}},
    // At 15 places the last digit can differ: glibc's and the WebAssembly C
    // library's sin, cos and atan2 may differ in their last bit.
    {phasors: ['10\u2220-120\u00B0', '10<120', '\u22125@0'], options: {precision: '9'}},
    {phasors: ['1.003466@0.1142', '1.000008@-120.2292', '0.996538@120.115'], options: {}},
    {phasors: ['0', '0', '0'], options: {}},
  ];
  for (const {phasors, options} of sets) {
    test(`${phasors.join(' ')} ${JSON.stringify(options)}: the report and diagram of the CLI`,
         () => {
           const result = call('trivane_calculate', ...phasors, new URLSearchParams(options).toString());
           assert.equal(result.ok, true, result.error);
           const svgFile = path.join(os.tmpdir(), `trivane-api-${process.pid}.svg`);
           const args = ['--svg', svgFile];
           if (options.rotation) args.push('--rotation', options.rotation);
           if (options.precision) args.push('--precision', options.precision);
           const run = runCli([...args, '--', ...phasors]);
           assert.equal(run.status, 0, run.stderr);
           assert.equal(result.report, run.stdout.toString());
           assert.equal(result.svg, fs.readFileSync(svgFile, 'utf8'));
           fs.rmSync(svgFile);
         });
  }

  test('the worked example reads 1.67 / 8.33 / 1.67 / 20.00 %', () => {
    const result = call('trivane_calculate', '10@0', '10@-120', '5@120', '');
    const cells = Object.fromEntries(result.figures.map((f) => [f.label, f.cells]));
    assert.equal(cells['I0  zero'][0], '1.67');
    assert.equal(cells['I1  positive'][0], '8.33');
    assert.equal(cells['I2  negative'][0], '1.67');
    assert.deepEqual(cells['Unbalance, min(|I1|,|I2|) / max(|I1|,|I2|)'], ['0.20', '20.00 %']);
    assert.deepEqual(result.inputs, [['A', '10.00', '0.00'], ['B', '10.00', '-120.00'],
                                     ['C', '5.00', '120.00']]);
  });

  test('a decimal comma is read where the locale writes one, and only there', () => {
    const withComma = call('trivane_calculate', '1,5@30', '2,25@-90', '3@150', 'comma=1');
    const withPoint = call('trivane_calculate', '1.5@30', '2.25@-90', '3@150', '');
    assert.equal(withComma.ok, true, withComma.error);
    assert.deepEqual(withComma.figures, withPoint.figures);
    const refused = call('trivane_calculate', '1,5@30', '2@-90', '3@150', '');
    assert.equal(refused.ok, false);
    assert.equal(refused.phase, 0);
  });

  test('a phasor that cannot be read is named with the CLI message', () => {
    for (const [phase, phasors] of [[1, ['1@0', '10@', '1@0']], [2, ['1@0', '1@0', '1e999@0']],
                                    [0, ['', '1@0', '1@0']]]) {
      const result = call('trivane_calculate', ...phasors, '');
      assert.equal(result.ok, false);
      assert.equal(result.phase, phase);
      const run = runCli(['--', ...phasors]);
      assert.equal(run.status, 2);
      assert.equal(`trivane-cli: ${result.error}`, run.stderr.split('\n')[0]);
    }
  });
});

describe('paste', () => {
  // What the page writes into the boxes, read as the window's Paste Phasors
  // reads the clipboard; the refusals in its words.
  const rows = [
    {text: '10\t0\t10\t-120\t5\t120\n', options: '',
     phases: ['10@0', '10@-120', '5@120']},
    {text: '10 \u2220 0\n10\u2220\u2212120\u00B0\n5 \u2220120', options: '',
     phases: ['10\u22200', '10\u2220\u2212120\u00B0', '5\u2220120']},
    {text: '3+j4\t-4-j3\t12 + 24i', options: '', phases: ['3+j4', '-4-j3', '12+24i']},
    {text: '10,5;0;10;-120;5;120', options: 'comma=1', phases: ['10,5@0', '10@-120', '5@120']},
    {text: 'Vc=5\u2220120\nVa=10\u22200\nVb=10\u2220-120', options: '',
     phases: ['10\u22200', '10\u2220-120', '5\u2220120']},
    {text: 'IA = 10@0, IB = 10@-120', options: '', values: 6,
     error: 'No value is labelled as phase C.'},
    {text: '10@0', options: '', values: 1,
     error: 'The clipboard holds 1 value where three phasors belong. '},
    {text: '10,5@0 10@-120 5@120', options: '', values: 4,
     error: 'The clipboard holds 4 values where three phasors belong. '},
    {text: '10 0 ten -120 5 120', options: '', values: 6,
     error: 'Phase B\'s magnitude "ten" is not a number.'},
  ];
  for (const row of rows) {
    test(JSON.stringify(row.text), () => {
      const result = call('trivane_paste', row.text, row.options);
      if (row.phases) {
        assert.equal(result.ok, true, result.error);
        assert.deepEqual(result.phases, row.phases);
        const figures = call('trivane_calculate', ...result.phases, row.options);
        assert.equal(figures.ok, true, figures.error);
      } else {
        assert.equal(result.ok, false);
        assert.equal(result.values, row.values);
        assert.ok(result.error.startsWith(row.error), result.error);
      }
    });
  }
});

describe('records', () => {
  const records = ['sample_ascii.cfg', 'sample_ascii.cff', 'sample_iso8859-1.cfg',
                   'sample_iso8859-1_bin.cfg'];
  const settings = [
    {format: 'csv'},
    {format: 'json'},
    {format: 'text'},
    {format: 'csv', step: 'half', filter: 'cosine', rotation: 'acb', precision: '4'},
    {format: 'csv', step: '3', filter: 'half', basis: 'secondary'},
    {format: 'json', basis: 'primary', precision: '0'},
  ];
  before(() => {
    for (const name of fs.readdirSync(samples)) {
      share(path.join(samples, name));
    }
  });

  for (const record of records) {
    for (const options of settings) {
      test(`${record} ${JSON.stringify(options)}: the rows of the CLI`, () => {
        const config = path.join(samples, record);
        const {result, bytes, progress} = tableOf(config, options);
        const run = runCli(['--recording', config, ...cliArgsOf(options)]);
        assert.equal(run.status, 0, run.stderr);
        assert.equal(result.ok, true, result.error);
        assert.equal(bytes.toString(), run.stdout.toString());
        assert.ok(bytes.equals(run.stdout), 'byte for byte');
        assert.deepEqual(result.warnings ?? [], run.warnings,
                         'the reader\'s and the run\'s warnings, as the CLI gives them');
        assert.equal(progress[progress.length - 1], 1);
        assert.ok(progress.every((p, i) => i === 0 || p >= progress[i - 1]), 'progress goes on');
      });
    }
  }

  test('what the record says is the CLI text report\'s header', () => {
    const config = path.join(samples, 'sample_ascii.cfg');
    const described = call('trivane_record_describe', config, '');
    assert.equal(described.ok, true, described.error);
    const run = runCli(['--recording', config]);
    assert.equal(described.header, run.stdout.toString().split('\n\n')[0] + '\n');
    assert.ok(described.groups.length > 0);
    assert.ok(described.analog.includes(described.reference));
  });

  // A record whose names are Latin-1: the reader's one warning, as the CLI
  // says it, and a code page named as the CLI names it.
  test('the reader\'s warnings and the encoding option are the CLI\'s', () => {
    const config = path.join(samples, 'sample_iso8859-1.cfg');
    for (const [options, args] of [['', []], ['encoding=windows-1251', ['--encoding', 'windows-1251']]]) {
      const described = call('trivane_record_describe', config, options);
      assert.equal(described.ok, true, described.error);
      const run = runCli(['--recording', config, ...args]);
      assert.deepEqual(described.warnings, run.warnings);
      assert.ok(run.warnings.length > 0);
      assert.equal(described.header, run.stdout.toString().split('\n\n')[0] + '\n');
    }
    const refused = call('trivane_record_describe', config, 'encoding=koi8');
    assert.equal(refused.ok, false);
  });

  test('the timeline is the picture the CLI draws', () => {
    const config = path.join(samples, 'sample_ascii.cff');
    const svgFile = path.join(os.tmpdir(), `trivane-api-timeline-${process.pid}.svg`);
    const run = runCli(['--recording', config, '-f', 'csv', '--svg', svgFile]);
    assert.equal(run.status, 0, run.stderr);
    const result = call('trivane_record_timeline', config, 'group=0');
    assert.equal(result.ok, true, result.error);
    assert.equal(result.svg, fs.readFileSync(svgFile, 'utf8'));
    fs.rmSync(svgFile);
    assert.equal(call('trivane_record_timeline', config, 'group=9').ok, false);
  });

  // Samples the CLI refuses: too short for a window, without a three-phase
  // group, without its data file. The page says what the CLI says.
  for (const [record, status] of [['sample_bin.cfg', 1], ['sample_float32.cff', 4],
                                  ['sample_ascii_utf-8.cfg', 4]]) {
    test(`${record}: the CLI's message`, () => {
      const config = path.join(samples, record);
      const {result, bytes} = tableOf(config, {format: 'csv'});
      const run = runCli(['--recording', config, '-f', 'csv']);
      assert.equal(run.status, status, run.stderr);
      assert.equal(result.ok, false);
      assert.equal(`trivane-cli: ${result.error}\n`, run.stderr);
      assert.deepEqual(result.warnings ?? [], run.warnings);
      assert.ok(bytes.equals(run.stdout), 'the same header, or nothing');
    });
  }

  // A record cut short gives the rows before the cut and then the error, as
  // the CLI does; one that cannot be opened gives its message alone.
  test('damaged and missing records: the rows before the damage, and the CLI message', () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'trivane-api-'));
    try {
      fs.copyFileSync(path.join(samples, 'sample_ascii.cfg'), path.join(folder, 'cut.cfg'));
      const data = fs.readFileSync(path.join(samples, 'sample_ascii.dat'));
      fs.writeFileSync(path.join(folder, 'cut.dat'), data.subarray(0, Math.floor(data.length * 0.7) + 3));
      fs.copyFileSync(path.join(samples, 'sample_ascii.cfg'), path.join(folder, 'alone.cfg'));
      for (const name of ['cut.cfg', 'cut.dat', 'alone.cfg']) {
        share(path.join(folder, name));
      }
      // The CLI ends a record whose data breaks off with 5, one it cannot
      // open with 4.
      for (const [name, status] of [['cut.cfg', 5], ['alone.cfg', 4], ['absent.cfg', 4]]) {
        const config = path.join(folder, name);
        const {result, bytes} = tableOf(config, {format: 'csv'});
        const run = runCli(['--recording', config, '-f', 'csv']);
        assert.equal(run.status, status, `${name}: ${run.stderr}`);
        assert.equal(result.ok, false);
        assert.equal(`trivane-cli: ${result.error}\n`, run.stderr);
        assert.deepEqual(result.warnings ?? [], run.warnings);
        assert.ok(bytes.equals(run.stdout), `${name}: the rows before the damage`);
      }
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });

  test('settings the record cannot take are refused with a reason', () => {
    const config = path.join(samples, 'sample_ascii.cfg');
    for (const options of ['reference=NOSUCH', 'step=0', 'precision=16', 'frequency=-5',
                           'from=soon']) {
      const {result, bytes} = tableOf(config, Object.fromEntries(new URLSearchParams(options)));
      assert.equal(result.ok, false, options);
      assert.ok(result.error.length > 0, options);
      assert.equal(bytes.length, 0, options);
    }
  });
});

describe('summary and status events', () => {
  let folder;
  let fault;
  before(() => {
    for (const name of fs.readdirSync(samples)) {
      share(path.join(samples, name));
    }
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'trivane-api-events-'));
    const written = spawnSync(faultWriter, [folder], {encoding: 'utf8'});
    assert.equal(written.status, 0, written.stderr);
    fault = JSON.parse(written.stdout);
    for (const name of fs.readdirSync(folder)) {
      share(path.join(folder, name));
    }
  });
  after(() => fs.rmSync(folder, {recursive: true, force: true}));

  // The API's option names, as the CLI's.
  const cliSummaryArgs = (options) => Object.entries(options).flatMap(([key, value]) =>
    key === 'basis' ? [`--${value}`] : [`--${key.replace(/_/g, '-')}`, value]);

  // Records with a located fault and a sag, with no fault looked for (too
  // short), with Latin-1 channel names; each report in both forms.
  const summaries = [
    {record: 'fault', options: {}, line: true},
    {record: 'fault', options: {}, line: false},
    {record: 'fault', options: {precision: '4', reference_voltage: '60'}, line: true},
    {record: 'fault', options: {basis: 'secondary', filter: 'half', rotation: 'acb'}, line: false},
    {record: 'sample_ascii.cfg', options: {}, line: false},
    {record: 'sample_iso8859-1_bin.cfg', options: {}, line: false},
  ];
  for (const row of summaries) {
    test(`${row.record} ${JSON.stringify(row.options)}${row.line ? ' on the line' : ''}: ` +
         'the summary of the CLI', () => {
      const config = row.record === 'fault' ? fault.config : path.join(samples, row.record);
      const options = {...row.options};
      if (row.line) {
        Object.assign(options, {line_z1: fault.line_z1, line_z0: fault.line_z0,
                                line_length: fault.line_length});
      }
      const result = call('trivane_record_summary', config, new URLSearchParams(options).toString());
      assert.equal(result.ok, true, result.error);
      for (const [format, got] of [['text', result.text], ['json', result.json]]) {
        const run = runCli(['--recording', config, '--summary', '-f', format,
                            ...cliSummaryArgs(options)]);
        assert.equal(run.status, 0, run.stderr);
        assert.ok(Buffer.from(got).equals(run.stdout), `${format}, byte for byte`);
      }
      if (row.record === 'fault') {
        const json = JSON.parse(result.json);
        assert.equal(json.faults.length, 1);
        assert.equal(json.faults[0].fault_type, 'BG');
        assert.equal(json.faults[0].location === null, !row.line);
      }
    });
  }

  const events = [
    {record: 'fault', options: {format: 'csv'}},
    {record: 'fault', options: {format: 'json'}},
    {record: 'fault', options: {format: 'text', channels: 'zone1,TRIP'}},
    {record: 'sample_ascii.cfg', options: {format: 'csv'}},
    {record: 'sample_ascii.cff', options: {format: 'json', channels: '51N'}},
    {record: 'sample_bin.cfg', options: {format: 'csv'}},
  ];
  for (const row of events) {
    test(`${row.record} ${JSON.stringify(row.options)}: the events of the CLI`, () => {
      const config = row.record === 'fault' ? fault.config : path.join(samples, row.record);
      const {result, bytes, progress} = tableOf(config, row.options, 'trivane_record_events');
      const run = runCli(['--recording', config, '--events', ...cliArgsOf(row.options)]);
      assert.equal(run.status, 0, run.stderr);
      assert.equal(result.ok, true, result.error);
      assert.equal(bytes.toString(), run.stdout.toString());
      assert.ok(bytes.equals(run.stdout), 'byte for byte');
      assert.equal(progress[progress.length - 1], 1);
    });
  }

  // What the CLI refuses, refused in its words; line and settings problems in
  // the page's own.
  test('a channel the record lacks: the CLI message', () => {
    const config = path.join(samples, 'sample_ascii.cfg');
    const {result, bytes} = tableOf(config, {channels: '51A,TRIP'}, 'trivane_record_events');
    const run = runCli(['--recording', config, '--events', '--channels', '51A,TRIP']);
    assert.equal(run.status, 4, run.stderr);
    assert.equal(result.ok, false);
    assert.equal(`trivane-cli: ${result.error}\n`, run.stderr);
    assert.equal(bytes.length, 0);
  });

  test('summary settings that cannot be taken are refused with a reason', () => {
    for (const [options, reason] of [
      [{line_z1: '4@80', line_z0: '12@75'}, 'line length'],
      [{line_z1: 'far', line_z0: '12@75', line_length: '80km'}, 'line Z1'],
      [{line_z1: '4@80', line_z0: '12@75', line_length: '-3 km'}, 'line length'],
      [{reference_voltage: '0'}, 'reference voltage'],
      [{step: 'half'}, 'step'],
      [{from: '0.1'}, 'from'],
    ]) {
      const result = call('trivane_record_summary', fault.config,
                          new URLSearchParams(options).toString());
      assert.equal(result.ok, false, JSON.stringify(options));
      assert.ok(result.error.startsWith(reason), result.error);
    }
  });
});
