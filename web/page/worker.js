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

// The record's files, under the names the page gives them, in the working
// folder: the library names them as the command line run beside them would.
function mount(module, files) {
  const FS = module.FS;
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

const requests = {
  open(module, message) {
    mount(module, message.files);
    return trivaneCall(module, 'trivane_record_describe', message.config, message.options);
  },
  describe(module, message) {
    return trivaneCall(module, 'trivane_record_describe', message.config, message.options);
  },
  table(module, message) {
    module.onChunk = (bytes, progress) => {
      const copy = bytes.slice();
      self.postMessage({id: message.id, type: 'chunk', bytes: copy, progress}, [copy.buffer]);
    };
    try {
      return trivaneCall(module, 'trivane_record_table', message.config, message.options);
    } finally {
      module.onChunk = null;
    }
  },
  timeline(module, message) {
    return trivaneCall(module, 'trivane_record_timeline', message.config, message.options);
  },
};

self.onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'start') {
    ready = createTrivane({wasmBinary: message.wasm, print() {}, printErr() {}});
    return;
  }
  let result;
  try {
    const module = await ready;
    result = requests[message.type](module, message);
  } catch (error) {
    result = {ok: false, error: String(error && error.message ? error.message : error)};
  }
  self.postMessage({id: message.id, type: 'result', result});
};
