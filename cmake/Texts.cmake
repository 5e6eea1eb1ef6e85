# SPDX-License-Identifier: GPL-2.0-or-later
# The texts the system shows live in UTF-8 in src/<area>/<name>.texts; at build time qtexts
# turns each file into a header "texts/<area>_<name>.h" of exact Big5 byte strings, and
# collects every text the program can draw for the glyph tool.
set(QUORVEX_TEXTS_DIR ${CMAKE_BINARY_DIR}/generated)
# Not every generator makes the folders of a command's outputs.
file(MAKE_DIRECTORY ${QUORVEX_TEXTS_DIR}/texts)
file(GLOB QUORVEX_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/*.texts)

function(quorvex_text_headers out_var)
  set(headers)
  foreach(src ${QUORVEX_TEXT_SOURCES})
    get_filename_component(area_dir ${src} DIRECTORY)
    get_filename_component(area ${area_dir} NAME)
    get_filename_component(stem ${src} NAME_WE)
    set(header ${QUORVEX_TEXTS_DIR}/texts/${area}_${stem}.h)
    add_custom_command(
      OUTPUT ${header}
      COMMAND qtexts header ${src} ${header}
      DEPENDS qtexts ${src}
      COMMENT "Big5 texts of ${area}/${stem}")
    list(APPEND headers ${header})
  endforeach()
  set(all_chars ${QUORVEX_TEXTS_DIR}/texts/all_texts.big5)
  add_custom_command(
    OUTPUT ${all_chars}
    COMMAND qtexts chars ${all_chars} ${QUORVEX_TEXT_SOURCES}
    DEPENDS qtexts ${QUORVEX_TEXT_SOURCES}
    COMMENT "Every Big5 text the program shows")
  list(APPEND headers ${all_chars})
  set(${out_var} ${headers} PARENT_SCOPE)
endfunction()
