# SPDX-License-Identifier: GPL-3.0-or-later

# What every WebAssembly target needs, in one place.

# Exceptions are left out unless asked for on both sides; the libraries
# report every error with one. WebAssembly's own exception handling, which
# current Chromium, Edge, Firefox, Safari and Node all have: emscripten's
# JavaScript emulation sends every call that may throw through a JavaScript
# trampoline, which made a record's analysis about a quarter slower and the
# module a fifth larger.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# emcc runs JavaScript tools of its own under Node, which need Debian's acorn
# module. Debian's Node finds it; another Node (from elsewhere, as on some CI
# machines) needs to be shown where it is, on every compile and link.
find_program(TRIVANE_NODE NAMES node nodejs REQUIRED)
execute_process(COMMAND ${TRIVANE_NODE} -e "require('acorn')" RESULT_VARIABLE no_acorn
                OUTPUT_QUIET ERROR_QUIET)
if(no_acorn AND EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs ${CMAKE_CXX_COMPILER_LAUNCHER})
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()
