# SPDX-License-Identifier: GPL-2.0-or-later
# The emscripten build of the page: the same program and emulated PC, with the browser in place
# of SDL, ALSA and the native FluidSynth. scripts/web.sh sets the three folders below.
#   QUORVEX_HOST_BUILD  a native build tree: its qtexts makes the Big5 headers
#   QUORVEX_WEB_DEPS    Debian's zlib, libpng and adplug sources, unpacked (built here with emcc)
#   QUORVEX_CLI11_INCLUDE  a folder holding CLI/ (Debian's header-only CLI11)
set(QUORVEX_HOST_BUILD "" CACHE PATH "Native build tree whose tools the web build uses")
set(QUORVEX_WEB_DEPS "" CACHE PATH "Unpacked zlib, libpng and adplug sources for the web build")
set(QUORVEX_CLI11_INCLUDE "" CACHE PATH "Folder that holds CLI/CLI.hpp")
foreach(var QUORVEX_HOST_BUILD QUORVEX_WEB_DEPS QUORVEX_CLI11_INCLUDE)
  if(NOT IS_DIRECTORY "${${var}}")
    message(FATAL_ERROR "${var} is not set to a folder: build the page with scripts/web.sh")
  endif()
endforeach()

add_executable(qtexts IMPORTED)
set_target_properties(qtexts PROPERTIES IMPORTED_LOCATION ${QUORVEX_HOST_BUILD}/tools/qtexts/qtexts)

file(GLOB zlib_dir LIST_DIRECTORIES true ${QUORVEX_WEB_DEPS}/zlib-*)
file(GLOB png_dir LIST_DIRECTORIES true ${QUORVEX_WEB_DEPS}/libpng-*)
file(GLOB adplug_dir LIST_DIRECTORIES true ${QUORVEX_WEB_DEPS}/adplug-*)
if(NOT zlib_dir OR NOT png_dir OR NOT adplug_dir)
  message(FATAL_ERROR "${QUORVEX_WEB_DEPS}: no zlib-*, libpng-* and adplug-* sources")
endif()
set(zlib_sources adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr
                 zutil)
list(TRANSFORM zlib_sources PREPEND ${zlib_dir}/)
list(TRANSFORM zlib_sources APPEND .c)
configure_file(${zlib_dir}/zconf.h.in ${CMAKE_BINARY_DIR}/zlib/zconf.h COPYONLY)
add_library(web_zlib STATIC ${zlib_sources})
target_include_directories(web_zlib SYSTEM PUBLIC ${zlib_dir} ${CMAKE_BINARY_DIR}/zlib)
target_compile_options(web_zlib PRIVATE -w)

set(png_sources png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
                pngtrans pngwio pngwrite pngwtran pngwutil)
list(TRANSFORM png_sources PREPEND ${png_dir}/)
list(TRANSFORM png_sources APPEND .c)
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${CMAKE_BINARY_DIR}/png/pnglibconf.h
               COPYONLY)
add_library(web_png STATIC ${png_sources})
target_include_directories(web_png SYSTEM PUBLIC ${png_dir} ${CMAKE_BINARY_DIR}/png)
target_compile_options(web_png PRIVATE -w)
target_link_libraries(web_png PUBLIC web_zlib)

# Of libadplug only the chips' cores the FM synthesizer uses: Nuked OPL3, Woody's and MAME's
# OPL2 (the players and their file reading, libbinio's part, stay out). Their headers are seen
# as <adplug/...>, as the installed library's are.
set(adplug_sources nukedopl.c nemuopl.cpp woodyopl.cpp fmopl.c emuopl.cpp)
list(TRANSFORM adplug_sources PREPEND ${adplug_dir}/src/)
set(adplug_include ${CMAKE_BINARY_DIR}/adplug/include)
foreach(header opl.h nemuopl.h nukedopl.h wemuopl.h woodyopl.h emuopl.h fmopl.h)
  configure_file(${adplug_dir}/src/${header} ${adplug_include}/adplug/${header} COPYONLY)
endforeach()
add_library(web_adplug STATIC ${adplug_sources})
target_include_directories(web_adplug SYSTEM PUBLIC ${adplug_include})
target_compile_options(web_adplug PRIVATE -w)

# The names the native build links against; the page needs none of SDL, ALSA, FluidSynth or GLib.
add_library(PkgConfig::PNG INTERFACE IMPORTED)
set_target_properties(PkgConfig::PNG PROPERTIES INTERFACE_LINK_LIBRARIES web_png)
add_library(PkgConfig::ZLIB INTERFACE IMPORTED)
set_target_properties(PkgConfig::ZLIB PROPERTIES INTERFACE_LINK_LIBRARIES web_zlib)
add_library(PkgConfig::ADPLUG INTERFACE IMPORTED)
set_target_properties(PkgConfig::ADPLUG PROPERTIES INTERFACE_LINK_LIBRARIES web_adplug)
foreach(unused SDL2 ALSA FLUIDSYNTH GLIB)
  add_library(PkgConfig::${unused} INTERFACE IMPORTED)
  add_library(Headers::${unused} INTERFACE IMPORTED)
endforeach()
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                              ${QUORVEX_CLI11_INCLUDE})

# Exceptions end the program (pc::ProgramExit); Asyncify lets getch and delay block while
# the browser goes on.
add_compile_options(-fexceptions)
set(QUORVEX_WEB_LINK_OPTIONS
    -fexceptions -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864 -sMODULARIZE=1 -sEXPORT_NAME=createQuorvex
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','stringToUTF8','lengthBytesUTF8','UTF8ToString']")
