// SPDX-License-Identifier: GPL-3.0-or-later
// Calls one function of the module's C API: text arguments in, the JSON
// result out, and the result's memory given back. Shared by the page and
// its worker.
'use strict';

// eslint-disable-next-line no-unused-vars
function trivaneCall(module, name, ...args) {
  const pointer = module.ccall(name, 'number', args.map(() => 'string'), args);
  try {
    return JSON.parse(module.UTF8ToString(pointer));
  } finally {
    module._free(pointer);
  }
}
