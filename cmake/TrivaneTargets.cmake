# SPDX-License-Identifier: GPL-3.0-or-later
#
# How the project's targets are made: the warnings, the include folder each
# library exports, and what every Qt target needs.

# Applied per target, so that third-party code keeps its own flags.
function(trivane_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic
    -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast
    # gcc's form flags float widened to double; clang's also flags every
    # double handed to the decimal routine, which takes long double on purpose.
    $<$<CXX_COMPILER_ID:GNU>:-Wdouble-promotion>
    $<$<BOOL:${TRIVANE_WERROR}>:-Werror>)
endfunction()

# The code every batch row and record sample runs through: at -O3, where gcc
# unrolls and inlines the short loops that read and write numbers, which -O2
# leaves as they are (a batch row costs about 6 % less). The floating-point
# rules are the same at either level, so every result keeps its bits. The
# page's build chooses its own optimisation.
function(trivane_hot_path target)
  if(NOT EMSCRIPTEN)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3>)
  endif()
endfunction()

# Includes are written from the project root ("engine/decimal_format.h"). A
# library exports only its own folder: the folder is linked into a directory
# of its own in the build tree, so a target sees "recording/..." only when it
# links the library that owns recording/.
function(trivane_export_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()

# A plain-C++ or Qt library of the project: its folder exported, its warnings on.
function(trivane_library target folder)
  trivane_export_folder(${target} ${folder})
  target_compile_features(${target} PUBLIC cxx_std_20)
  trivane_warnings(${target})
endfunction()

# What every target that uses Qt shares: moc, uic and rcc, and connections
# that always name their context object.
function(trivane_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_compile_definitions(${target} PRIVATE QT_NO_CONTEXTLESS_CONNECT)
endfunction()
