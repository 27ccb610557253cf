// SPDX-License-Identifier: GPL-3.0-or-later
// The page: the calculator runs the module on this thread; records go to a
// worker made from the module's own text, so that the page stays one file.
'use strict';
/* global createTrivane, trivaneCall */

const $ = (id) => document.getElementById(id);

// Rows of the windows table shown at a time; the rest stay in the CSV blob.
const kPageRows = 100;
// Chunks of a table are joined into one blob every so many bytes, so that
// the browser may keep a long table out of the page's memory.
const kBlobJoinBytes = 64 * 1024 * 1024;

// What the page's benchmark reads: when the calculator was ready, and each
// request to the worker as it ended (its type, its time as the page saw it
// and as the module worked, the module's memory after it).
const timings = {requests: []};
window.trivaneTimings = timings;

// Whether the user's locale writes 1,5: a comma is then also a decimal point.
const decimalComma = new Intl.NumberFormat(navigator.language).format(1.5).includes(',');

// The module's WebAssembly, held in the page as base64.
function wasmBinary() {
  const text = atob($('trivane-wasm').textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) {
    bytes[i] = text.charCodeAt(i);
  }
  return bytes;
}

function saveFile(name, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// An SVG document as a node of this page (parsed, not run as HTML).
function svgNode(text) {
  const parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
  return document.importNode(parsed.documentElement, true);
}

function cell(tag, text, attributes = {}) {
  const element = document.createElement(tag);
  element.textContent = text;
  for (const [name, value] of Object.entries(attributes)) {
    element.setAttribute(name, value);
  }
  return element;
}

// ---- the calculator -------------------------------------------------------

const calculator = {
  module: null,
  lastSvg: '',
  phaseInputs: [$('phase-a'), $('phase-b'), $('phase-c')],

  options() {
    const form = $('calc-form');
    return new URLSearchParams({
      rotation: form.elements.rotation.value,
      precision: form.elements.precision.value || '2',
      comma: decimalComma ? '1' : '0',
    }).toString();
  },

  showError(phase, message) {
    this.phaseInputs.forEach((input, i) => {
      const own = i === phase ? message : '';
      input.setAttribute('aria-invalid', own ? 'true' : 'false');
      $(`${input.id}-error`).textContent = own;
    });
    $('calc-error').textContent = phase === undefined ? message : '';
  },

  calculate() {
    if (!this.module) {
      return;
    }
    const [a, b, c] = this.phaseInputs.map((input) => input.value.trim());
    const result = trivaneCall(this.module, 'trivane_calculate', a, b, c, this.options());
    if (!result.ok) {
      this.showError(result.phase, result.error);
      if (result.phase !== undefined) {
        this.phaseInputs[result.phase].focus();
      }
      $('calc-output').hidden = true;
      return;
    }
    this.showError(undefined, '');
    this.render(result);
  },

  render(result) {
    const inputs = $('inputs-table').tBodies[0];
    inputs.replaceChildren(...result.inputs.map(([phase, magnitude, angle]) => {
      const row = document.createElement('tr');
      row.append(cell('th', phase, {scope: 'row'}), cell('td', magnitude), cell('td', angle));
      return row;
    }));
    const figures = $('figures-table').tBodies[0];
    figures.replaceChildren(...result.figures.map(({label, cells}) => {
      const row = document.createElement('tr');
      if (label === '') {
        row.className = 'heading';
        row.append(cell('th', ''), ...cells.map((text) => cell('th', text, {scope: 'col'})));
      } else {
        row.append(cell('th', label, {scope: 'row'}), ...cells.map((text) => cell('td', text)));
      }
      return row;
    }));
    $('calc-notes').textContent = result.notes.join(' ');
    $('diagram').replaceChildren(svgNode(result.svg));
    this.lastSvg = result.svg;
    $('calc-output').hidden = false;
    $('copy-status').textContent = '';
  },

  // Three phasors or six numbers (magnitude and angle of A, B, C) pasted into
  // any phase box fill all three, read by the module as the desktop
  // program's Paste Phasors reads them; a single value is pasted as typed.
  distributePaste(event) {
    const text = event.clipboardData ? event.clipboardData.getData('text') : '';
    if (!this.module || text === '') {
      return;
    }
    const comma = new URLSearchParams({comma: decimalComma ? '1' : '0'}).toString();
    const result = trivaneCall(this.module, 'trivane_paste', text, comma);
    if (!result.ok && result.values <= 1) {
      return;
    }
    event.preventDefault();
    if (!result.ok) {
      this.showError(undefined, result.error);
      return;
    }
    this.phaseInputs.forEach((input, i) => { input.value = result.phases[i]; });
    this.calculate();
  },

  // The inputs and figures as cells: tab-separated text for a spreadsheet,
  // and an HTML table for a word processor.
  tableRows() {
    const rows = [];
    for (const table of [$('inputs-table'), $('figures-table')]) {
      if (rows.length > 0) {
        rows.push([]);
      }
      for (const row of table.rows) {
        rows.push([...row.cells].map((c) => c.textContent));
      }
    }
    return rows;
  },

  async copyTable() {
    const rows = this.tableRows();
    const text = rows.map((row) => row.join('\t')).join('\n') + '\n';
    const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    const html = '<table>' + rows.map((row) => '<tr>' +
        row.map((c) => `<td>${escape(c)}</td>`).join('') + '</tr>').join('') + '</table>';
    try {
      await navigator.clipboard.write([new ClipboardItem({
        'text/plain': new Blob([text], {type: 'text/plain'}),
        'text/html': new Blob([html], {type: 'text/html'}),
      })]);
      $('copy-status').textContent = 'Copied.';
    } catch (error) {
      // Where the clipboard API is missing or refused (some browsers on
      // file:// pages), the text alone, the older way.
      const area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.className = 'offscreen';
      document.body.appendChild(area);
      area.select();
      const copied = document.execCommand('copy');
      area.remove();
      $('copy-status').textContent = copied ? 'Copied as text.' : `Not copied: ${error.message}`;
    }
  },

  start() {
    const form = $('calc-form');
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.calculate();
    });
    for (const input of this.phaseInputs) {
      input.addEventListener('paste', (event) => this.distributePaste(event));
    }
    $('copy-table').addEventListener('click', () => this.copyTable());
    $('save-diagram').addEventListener('click', () => {
      saveFile('phasor-diagram.svg', new Blob([this.lastSvg], {type: 'image/svg+xml'}));
    });
    createTrivane({wasmBinary: wasmBinary(), print() {}, printErr() {}}).then((module) => {
      this.module = module;
      $('calculate').disabled = false;
      $('calc-status').textContent = '';
      timings.calculatorReadyMs = performance.now();
      document.body.dataset.calculator = 'ready';
    }, (error) => {
      $('calc-status').textContent = `The calculator could not start: ${error}`;
    });
  },
};

// ---- the record worker ----------------------------------------------------

// The worker runs the module from the module's own text in this page, so
// that the page needs no second file.
class RecordWorker {
  constructor() {
    this.worker = null;
    this.nextId = 1;
    this.pending = new Map();
  }

  ensure() {
    if (this.worker) {
      return;
    }
    const source = [$('trivane-module').textContent, $('trivane-worker').textContent];
    const url = URL.createObjectURL(new Blob(source, {type: 'text/javascript'}));
    this.worker = new Worker(url);
    URL.revokeObjectURL(url);
    this.worker.postMessage({type: 'start', wasm: wasmBinary()});
    this.worker.onmessage = (event) => {
      const {id, type} = event.data;
      const request = this.pending.get(id);
      if (!request) {
        return;
      }
      if (type === 'chunk') {
        request.onChunk(event.data.bytes, event.data.progress);
      } else {
        this.pending.delete(id);
        timings.requests.push({type: request.type, ms: performance.now() - request.started,
                               workerMs: event.data.workerMs, heapBytes: event.data.heapBytes});
        request.resolve(event.data.result);
      }
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.stop(`the worker stopped: ${event.message}`);
    };
  }

  request(type, fields, onChunk = () => {}) {
    this.ensure();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, onChunk, type, started: performance.now()});
      this.worker.postMessage({id, type, ...fields});
    });
  }

  // Ends whatever the worker is doing; the next request starts a new one.
  stop(reason) {
    if (this.worker) {
      this.worker.terminate();
      this.worker = null;
    }
    for (const request of this.pending.values()) {
      request.reject(new Error(reason));
    }
    this.pending.clear();
  }
}

// A table as it streams in: its bytes, and where every kPageRows-th row
// starts, so that any page of rows can be read back from the blob.
class StreamedTable {
  constructor(type) {
    this.type = type;
    this.blob = new Blob([], {type});
    this.parts = [];
    this.partBytes = 0;
    this.size = 0;
    this.lines = 0;
    this.pageStarts = [];
  }

  add(bytes) {
    for (let i = bytes.indexOf(10); i !== -1; i = bytes.indexOf(10, i + 1)) {
      this.lines += 1;
      // Line 0 is the header; data row r starts after line r.
      if ((this.lines - 1) % kPageRows === 0) {
        this.pageStarts.push(this.size + i + 1);
      }
    }
    this.size += bytes.length;
    this.parts.push(bytes);
    this.partBytes += bytes.length;
    if (this.partBytes >= kBlobJoinBytes) {
      this.join();
    }
  }

  join() {
    this.blob = new Blob([this.blob, ...this.parts], {type: this.type});
    this.parts = [];
    this.partBytes = 0;
  }

  finish() {
    this.join();
    if (this.pageStarts.length > 0 && this.pageStarts[this.pageStarts.length - 1] >= this.size) {
      this.pageStarts.pop();
    }
    return this;
  }

  get rows() {
    return Math.max(0, this.lines - 1);
  }

  async headerLine() {
    const end = this.pageStarts.length > 0 ? this.pageStarts[0] : this.size;
    return (await this.blob.slice(0, end).text()).replace(/\r?\n$/, '');
  }

  async page(index) {
    const start = this.pageStarts[index];
    const end = index + 1 < this.pageStarts.length ? this.pageStarts[index + 1] : this.size;
    return (await this.blob.slice(start, end).text()).split('\n').filter((line) => line !== '');
  }
}

// One CSV row's fields, quoted as RFC 4180 quotes them.
function csvFields(line) {
  const fields = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (quoted) {
      if (c === '"' && line[i + 1] === '"') {
        field += '"';
        ++i;
      } else if (c === '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      fields.push(field);
      field = '';
    } else {
      field += c;
    }
  }
  fields.push(field);
  return fields;
}

// A StreamedTable shown a page of rows at a time, with its pager's buttons
// and range: the ids `${prefix}-first`, -previous, -next, -last and -range.
class PagedTable {
  constructor(tableId, prefix) {
    this.element = $(tableId);
    this.prefix = prefix;
    this.table = null;
    this.pageIndex = 0;
    $(`${prefix}-first`).addEventListener('click', () => this.show(0));
    $(`${prefix}-previous`).addEventListener('click', () => this.show(this.pageIndex - 1));
    $(`${prefix}-next`).addEventListener('click', () => this.show(this.pageIndex + 1));
    $(`${prefix}-last`).addEventListener('click',
                                         () => this.show(this.table.pageStarts.length - 1));
  }

  async show(index, table = this.table) {
    this.table = table;
    const pages = table.pageStarts.length;
    this.pageIndex = Math.max(0, Math.min(index, pages - 1));
    const header = csvFields(await table.headerLine());
    const row = document.createElement('tr');
    row.append(...header.map((name) => cell('th', name, {scope: 'col'})));
    this.element.tHead.replaceChildren(row);
    const lines = pages > 0 ? await table.page(this.pageIndex) : [];
    this.element.tBodies[0].replaceChildren(...lines.map((line) => {
      const tr = document.createElement('tr');
      tr.append(...csvFields(line).map((text) => cell('td', text)));
      return tr;
    }));
    const first = this.pageIndex * kPageRows;
    $(`${this.prefix}-range`).textContent = table.rows === 0 ? 'no rows'
        : `rows ${first + 1}–${first + lines.length} of ${table.rows}`;
    $(`${this.prefix}-first`).disabled = $(`${this.prefix}-previous`).disabled =
        this.pageIndex === 0;
    $(`${this.prefix}-next`).disabled = $(`${this.prefix}-last`).disabled =
        this.pageIndex >= pages - 1;
  }
}

// ---- records --------------------------------------------------------------

const records = {
  worker: new RecordWorker(),
  // The record shown: a number of its own, its files and its configuration.
  record: 0,
  files: [],
  config: '',
  baseName: 'record',
  table: null,
  windows: null,
  events: null,
  timelineSvg: '',
  summaryJson: '',

  options(extra = {}) {
    const form = $('record-form').elements;
    const step = form.step.value === 'samples' ? form.samples.value : form.step.value;
    const options = new URLSearchParams({
      filter: form.filter.value,
      step,
      basis: form.basis.value,
      rotation: form.rotation.value,
      precision: form.precision.value || '2',
      ...extra,
    });
    if (form.reference.value) {
      options.set('reference', form.reference.value);
    }
    // Where the record gives none, or to replace the one it gives.
    if (form.frequency.value) {
      options.set('frequency', form.frequency.value);
    }
    return options.toString();
  },

  // A message about the record; the page's state says the work ended.
  setError(message) {
    $('record-error').textContent = message;
    if (message) {
      document.body.dataset.record = 'failed';
    }
  },

  setStatus(message) {
    $('record-status').textContent = message;
  },

  showProgress(label, progress) {
    $('record-progress').hidden = label === null;
    if (label !== null) {
      $('record-progress-label').textContent = label;
      const bar = $('record-progress-bar');
      if (progress >= 0) {
        bar.value = progress;
      } else {
        bar.removeAttribute('value');
      }
    }
  },

  // The files to mount and the configuration to open: a .cff alone, or a
  // .cfg with its .dat (named after the .cfg, whatever it was called).
  chooseFiles(files) {
    const extension = (f) => f.name.slice(f.name.lastIndexOf('.') + 1).toLowerCase();
    const cff = files.filter((f) => extension(f) === 'cff');
    const cfg = files.filter((f) => extension(f) === 'cfg');
    const dat = files.filter((f) => extension(f) === 'dat');
    if (cff.length === 1 && cfg.length === 0) {
      return {config: cff[0].name, files: [{name: cff[0].name, blob: cff[0]}]};
    }
    if (cfg.length !== 1) {
      throw new Error('Choose one record: its .cfg and .dat together, or its .cff.');
    }
    const mounted = [{name: cfg[0].name, blob: cfg[0]}];
    if (dat.length === 1) {
      const base = cfg[0].name.slice(0, cfg[0].name.lastIndexOf('.'));
      const datExtension = dat[0].name.slice(dat[0].name.lastIndexOf('.'));
      mounted.push({name: base + datExtension, blob: dat[0]});
    } else {
      mounted.push(...dat.map((f) => ({name: f.name, blob: f})));
    }
    return {config: cfg[0].name, files: mounted};
  },

  async open(fileList) {
    const files = [...fileList];
    if (files.length === 0) {
      return;
    }
    this.setError('');
    this.setStatus('');
    let chosen;
    try {
      chosen = this.chooseFiles(files);
    } catch (error) {
      this.setError(error.message);
      return;
    }
    this.worker.stop('another record was opened');
    this.record += 1;
    this.files = chosen.files;
    this.config = chosen.config;
    this.baseName = chosen.config.replace(/\.[^.]*$/, '');
    $('record-reference').replaceChildren(cell('option', 'the default channel', {value: ''}));
    // The line belongs to the record it was entered for; the channels kept
    // are another record's names.
    $('summary-form').reset();
    $('events-form').reset();
    $('record-output').hidden = true;
    $('record-form').hidden = true;
    await this.analyse();
  },

  // A request about the record shown.
  request(type, extra, onChunk) {
    return this.worker.request(type, {record: this.record, files: this.files,
                                      config: this.config, ...extra}, onChunk);
  },

  showDescription(described) {
    const header = $('record-header');
    header.replaceChildren();
    for (const line of described.header.split('\n').filter((l) => l !== '')) {
      header.append(cell('dt', line.slice(0, 19).trim()), cell('dd', line.slice(19)));
    }
    const reference = $('record-reference');
    const chosen = reference.value;
    reference.replaceChildren(cell('option', `the default channel (${described.reference})`,
                                   {value: ''}),
                              ...described.analog.map((name) => cell('option', name,
                                                                     {value: name})));
    reference.value = described.analog.includes(chosen) ? chosen : '';
    const groups = $('timeline-group');
    const group = groups.value;
    groups.replaceChildren(...described.groups.map((g, i) =>
        cell('option', `${g.name} (${g.quantity}): ${g.channels.join(', ')}`, {value: String(i)})));
    groups.value = group && Number(group) < described.groups.length ? group : '0';
  },

  // Streams the table in `format` and gives it whole, with the result.
  async streamTable(format, label, type = 'table', options = this.options({format})) {
    const table = new StreamedTable(format === 'json' ? 'application/json' : 'text/csv');
    const started = performance.now();
    this.showProgress(label, 0);
    const result = await this.request(type, {options}, (bytes, progress) => {
      table.add(bytes);
      this.showProgress(label, progress);
    });
    this.showProgress(null);
    timings.lastTableMs = performance.now() - started;
    return {table: table.finish(), result};
  },

  async analyse() {
    const started = performance.now();
    this.setError('');
    const record = this.record;
    let streamed;
    try {
      this.showProgress('Reading the configuration…', -1);
      const described = await this.request('describe', {options: this.options()});
      if (!described.ok) {
        this.showProgress(null);
        this.setError(described.error);
        return;
      }
      this.showDescription(described);
      $('record-form').hidden = false;
      streamed = await this.streamTable('csv', 'Analysing the record…');
      timings.recordTableMs = timings.lastTableMs;
    } catch (error) {
      // Work for a record since replaced ends without a word.
      if (record === this.record) {
        this.showProgress(null);
        this.setError(error.message);
      }
      return;
    }
    const {table, result} = streamed;
    this.table = table;
    if (!result.ok) {
      this.setError(result.error + (result.rows > 0 ? ` (the ${result.rows} rows before it are shown)` : ''));
    }
    $('record-output').hidden = table.rows === 0 && !result.ok;
    const seconds = (timings.recordTableMs / 1000).toFixed(2);
    $('rows-status').textContent = `${table.rows} rows in ${seconds} s`;
    this.setStatus(`${this.config}: ${table.rows} rows.`);
    await this.windows.show(0, table);
    await this.showTimeline();
    await this.showSummary();
    await this.showEvents();
    timings.recordAnalysedMs = performance.now() - started;
    // Set last: the page's test waits for it before reading what is shown.
    document.body.dataset.record = result.ok ? 'analysed' : 'failed';
  },

  // The summary under the record's settings, but its window step: the
  // summary steps cycle by cycle, as on the command line.
  summaryOptions() {
    const options = new URLSearchParams(this.options());
    options.delete('step');
    for (const [name, value] of new FormData($('summary-form'))) {
      if (String(value).trim() !== '') {
        options.set(name, String(value).trim());
      }
    }
    return options.toString();
  },

  async showSummary() {
    const record = this.record;
    $('summary-error').textContent = '';
    this.showProgress('Looking for faults and sags…', -1);
    let result;
    try {
      result = await this.request('summary', {options: this.summaryOptions()});
    } catch (error) {
      if (record === this.record) {
        this.showProgress(null);
        $('summary-error').textContent = error.message;
      }
      return;
    }
    this.showProgress(null);
    this.summaryJson = result.ok ? result.json : '';
    $('summary-text').textContent = result.ok ? result.text : '';
    $('summary-error').textContent = result.ok ? '' : result.error;
    $('download-summary').disabled = !result.ok;
  },

  async showEvents() {
    const record = this.record;
    $('events-error').textContent = '';
    delete document.body.dataset.events;
    const options = new URLSearchParams({format: 'csv'});
    const channels = $('events-form').elements.channels.value.trim();
    if (channels) {
      options.set('channels', channels);
    }
    let streamed;
    try {
      streamed = await this.streamTable('csv', 'Reading the status channels…', 'events',
                                        options.toString());
    } catch (error) {
      if (record === this.record) {
        this.showProgress(null);
        $('events-error').textContent = error.message;
      }
      return;
    }
    const {table, result} = streamed;
    if (!result.ok) {
      $('events-error').textContent = result.error +
          (result.rows > 0 ? ` (the ${result.rows} events before it are shown)` : '');
    }
    $('download-events').disabled = table.size === 0;
    $('events-status').textContent = result.ok ? `${table.rows} changes` : '';
    await this.events.show(0, table);
    document.body.dataset.events = result.ok ? 'shown' : 'failed';
  },

  async showTimeline() {
    const record = this.record;
    const group = $('timeline-group').value || '0';
    this.showProgress('Drawing the timeline…', -1);
    let result;
    try {
      result = await this.request('timeline', {options: this.options({group})});
    } catch (error) {
      if (record === this.record) {
        this.showProgress(null);
        this.setError(error.message);
      }
      return;
    }
    this.showProgress(null);
    if (!result.ok) {
      $('timeline').replaceChildren(cell('p', result.error, {class: 'error'}));
      return;
    }
    this.timelineSvg = result.svg;
    $('timeline').replaceChildren(svgNode(result.svg));
  },

  async downloadJson() {
    const record = this.record;
    try {
      const {table, result} = await this.streamTable('json', 'Writing the JSON rows…');
      if (!result.ok) {
        this.setError(result.error);
      }
      saveFile(`${this.baseName}.json`, table.blob);
    } catch (error) {
      if (record === this.record) {
        this.showProgress(null);
        this.setError(error.message);
      }
    }
  },

  start() {
    $('record-files').addEventListener('change', (event) => {
      this.open(event.target.files);
      // Emptied, so that choosing the same files again opens them again.
      event.target.value = '';
    });
    const zone = $('drop-zone');
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('over');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      this.open(event.dataTransfer.files);
    });
    $('record-form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.analyse();
    });
    $('record-step').addEventListener('change', (event) => {
      $('step-samples-label').hidden = event.target.value !== 'samples';
    });
    $('record-cancel').addEventListener('click', () => {
      this.worker.stop('Cancelled.');
    });
    $('timeline-group').addEventListener('change', () => this.showTimeline());
    $('save-timeline').addEventListener('click', () => {
      saveFile(`${this.baseName}-timeline.svg`, new Blob([this.timelineSvg], {type: 'image/svg+xml'}));
    });
    $('download-csv').addEventListener('click', () => saveFile(`${this.baseName}.csv`, this.table.blob));
    $('download-json').addEventListener('click', () => this.downloadJson());
    this.windows = new PagedTable('windows-table', 'rows');
    this.events = new PagedTable('events-table', 'events');
    $('summary-form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.showSummary();
    });
    $('events-form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.showEvents();
    });
    $('download-summary').addEventListener('click', () => {
      saveFile(`${this.baseName}-summary.json`,
               new Blob([this.summaryJson], {type: 'application/json'}));
    });
    $('download-events').addEventListener('click', () => {
      saveFile(`${this.baseName}-events.csv`, this.events.table.blob);
    });
  },
};

calculator.start();
records.start();
