// SPDX-License-Identifier: GPL-3.0-or-later
// The worker that reads records: the user's files are mounted in the
// module's file system, and the library reads them as it streams, each read
// a Blob.slice of the file; nothing is held whole. Every request carries an
// id that its answers repeat.
'use strict';
/* global createTrivane, trivaneCall */

// The module starts with the first message, which brings its binary.
let ready = null;
const kFolder = '/record';
let mounted = false;
// Which of the page's records is mounted: every request names its record and
// brings its files, so that a worker started afresh (after a cancel) can
// carry on where the last one stopped.
let mountedRecord = null;

// Bytes read from a file at once. The library reads a few kilobytes at a
// time, and each read of a mounted file is a Blob.slice read through a
// FileReaderSync, whose cost is mostly per call: read in large slices, one
// held per open file, the worker's memory stays bounded and the reading fast.
const kSliceBytes = 32 * 1024 * 1024;

function readInSlices(WORKERFS) {
  const readDirectly = WORKERFS.stream_ops.read;
  WORKERFS.stream_ops.read = function(stream, buffer, offset, length, position) {
    const node = stream.node;
    if (position >= node.size || length >= kSliceBytes) {
      return readDirectly.call(this, stream, buffer, offset, length, position);
    }
    let slice = node.slice;
    if (!slice || position < slice.start || position + length > slice.start + slice.bytes.length) {
      const end = Math.min(node.size, position + kSliceBytes);
      slice = node.slice = {
        start: position,
        bytes: new Uint8Array(WORKERFS.reader.readAsArrayBuffer(node.contents.slice(position, end))),
      };
    }
    const from = position - slice.start;
    const count = Math.min(length, slice.bytes.length - from);
    buffer.set(slice.bytes.subarray(from, from + count), offset);
    return count;
  };
}

// The record's files, under the names the page gives them, in the working
// folder: the library names them as the command line run beside them would.
function mount(module, files) {
  const FS = module.FS;
  if (!mounted) {
    readInSlices(FS.filesystems.WORKERFS);
  }
  if (mounted) {
    FS.chdir('/');
    FS.unmount(kFolder);
  } else {
    FS.mkdir(kFolder);
  }
  FS.mount(FS.filesystems.WORKERFS, {blobs: files.map((f) => ({name: f.name, data: f.blob}))},
           kFolder);
  FS.chdir(kFolder);
  mounted = true;
}

// A call whose text comes in chunks, each passed on to the page as it comes.
function streamed(module, message, name) {
  module.onChunk = (bytes, progress) => {
    const copy = bytes.slice();
    self.postMessage({id: message.id, type: 'chunk', bytes: copy, progress}, [copy.buffer]);
  };
  try {
    return trivaneCall(module, name, message.config, message.options);
  } finally {
    module.onChunk = null;
  }
}

const requests = {
  describe(module, message) {
    return trivaneCall(module, 'trivane_record_describe', message.config, message.options);
  },
  table(module, message) {
    return streamed(module, message, 'trivane_record_table');
  },
  timeline(module, message) {
    return trivaneCall(module, 'trivane_record_timeline', message.config, message.options);
  },
  summary(module, message) {
    return trivaneCall(module, 'trivane_record_summary', message.config, message.options);
  },
  events(module, message) {
    return streamed(module, message, 'trivane_record_events');
  },
};

self.onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'start') {
    ready = createTrivane({wasmBinary: message.wasm, print() {}, printErr() {}});
    return;
  }
  let result;
  let started = 0;
  let module = null;
  try {
    module = await ready;
    if (message.record !== mountedRecord) {
      mount(module, message.files);
      mountedRecord = message.record;
    }
    started = performance.now();
    result = requests[message.type](module, message);
  } catch (error) {
    result = {ok: false, error: String(error && error.message ? error.message : error)};
  }
  // How long the module worked, apart from waiting and passing messages.
  self.postMessage({id: message.id, type: 'result', result,
                    workerMs: started ? performance.now() - started : 0,
                    heapBytes: module ? module.HEAPU8.length : 0});
};
