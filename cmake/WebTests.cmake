# SPDX-License-Identifier: GPL-3.0-or-later

# The libraries' tests compiled to WebAssembly and run under Node. GoogleTest
# is built from Debian's sources with the same compiler, and each test program
# runs as one ctest test: starting Node for every case would take minutes.

set(TRIVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (libgtest-dev)")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
# Its own CMake files name the targets GTest::gtest and GTest::gtest_main.
add_subdirectory(${TRIVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# A test program that runs under Node: the real file system, so that the
# tests read their sample records and write temporary ones as natively;
# memory that grows as a test needs; the exit code passed on; and the module
# compiled at once from the file beside it, without the fetch that recent
# Node has and this emscripten would use for a path.
#
# The test programs' own code is compiled and linked with little
# optimisation: -O3 at link time alone took a test program twenty seconds of
# CPU, and the libraries they test keep the optimisation the page has.
function(trivane_node_program target)
  target_compile_options(${target} PRIVATE -O1)
  target_link_options(${target} PRIVATE "SHELL:-s NODERAWFS=1" "SHELL:-s ALLOW_MEMORY_GROWTH=1"
                      "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s ENVIRONMENT=node"
                      "SHELL:-s WASM_ASYNC_COMPILATION=0" -O1)
endfunction()

function(trivane_add_gtests target label)
  trivane_node_program(${target})
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES LABELS "${label};wasm" TIMEOUT 600)
endfunction()
