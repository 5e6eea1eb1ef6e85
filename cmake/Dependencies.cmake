# SPDX-License-Identifier: GPL-2.0-or-later
# Every library comes from a Debian package that scripts/setup.sh installs.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/Web.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(ADPLUG REQUIRED IMPORTED_TARGET adplug)  # the FM chips' cores
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)  # FluidSynth's log beneath it
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)  # snaps: their PNG chunks are made here
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)  # zip, 7z and tar sets
# libdsk (the floppy image formats) has no pkg-config file: its header and library.
find_path(LIBDSK_INCLUDE_DIR libdsk.h)
find_library(LIBDSK_LIBRARY dsk)
if(NOT LIBDSK_INCLUDE_DIR OR NOT LIBDSK_LIBRARY)
  message(FATAL_ERROR "libdsk not found: install Debian's libdsk4-dev")
endif()
add_library(Libdsk::Libdsk UNKNOWN IMPORTED)
set_target_properties(Libdsk::Libdsk PROPERTIES IMPORTED_LOCATION "${LIBDSK_LIBRARY}"
                                                INTERFACE_INCLUDE_DIRECTORIES "${LIBDSK_INCLUDE_DIR}")
# CLI11 ships a CMake package and a pkg-config file; either will do.
find_package(CLI11 CONFIG QUIET)
if(NOT TARGET CLI11::CLI11)
  pkg_check_modules(CLI11 REQUIRED IMPORTED_TARGET CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_link_libraries(CLI11::CLI11 INTERFACE PkgConfig::CLI11)
endif()
# FluidSynth (with the GLib beneath it), SDL2 and ALSA are opened at run time, the first
# time a part needs them (src/pc/shared_library.h): their headers are used, their
# libraries are not linked, so a headless run maps none of them.
foreach(opened FLUIDSYNTH GLIB SDL2 ALSA)
  add_library(Headers::${opened} INTERFACE IMPORTED)
  set_target_properties(Headers::${opened} PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES "${${opened}_INCLUDE_DIRS}"
                        INTERFACE_COMPILE_OPTIONS "${${opened}_CFLAGS_OTHER}")
endforeach()
find_package(Threads REQUIRED)
# The FM bank the program ships is the GENMIDI lump of Freedoom's WAD (Debian's freedoom).
find_file(QUORVEX_GENMIDI_WAD NAMES freedoom2.wad freedoom1.wad PATHS /usr/share/games/doom
          DOC "A WAD holding the GENMIDI lump built into the program")
if(NOT QUORVEX_GENMIDI_WAD)
  message(FATAL_ERROR "No freedoom2.wad found: install Debian's freedoom, or set QUORVEX_GENMIDI_WAD")
endif()
if(QUORVEX_TESTS)
  find_package(GTest CONFIG REQUIRED)  # its own package: GTest::gmock whatever CMake's age
endif()
if(QUORVEX_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
