# SPDX-License-Identifier: GPL-2.0-or-later
# cmake -DPO=zh_TW.po -DPOT=quorvex-setup.pot -DMO=out.mo -DMSGMERGE=.. -DMSGATTRIB=.. -DMSGFMT=..
#   -P check_catalogue.cmake
# Fails when a message of the template has no translation in PO (or only a fuzzy one), or
# PO translates a message the sources no longer say; else writes the binary catalogue MO,
# with msgfmt's check that each translation keeps its message's %s places.
get_filename_component(work ${MO} DIRECTORY)
file(MAKE_DIRECTORY ${work})
set(merged ${MO}.merged.po)
execute_process(COMMAND ${MSGMERGE} --quiet --no-fuzzy-matching --no-wrap -o ${merged} ${PO} ${POT}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PO}: ${err}")
endif()
set(problems "")
foreach(kind untranslated only-fuzzy only-obsolete)
  execute_process(COMMAND ${MSGATTRIB} --${kind} --no-wrap --no-location ${merged}
                  OUTPUT_VARIABLE found RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PO}: msgattrib --${kind} failed")
  endif()
  string(REPLACE ";" "@semicolon@" found "${found}")  # not a list's separator
  string(REGEX MATCHALL "(#~ )?msgid \"[^\n]*\"(\n(#~ )?\"[^\n]*\")?" ids "${found}")
  foreach(id ${ids})
    if(kind STREQUAL "untranslated")
      set(what "no translation")
    elseif(kind STREQUAL "only-fuzzy")
      set(what "a fuzzy translation")
    else()
      set(what "translates a message no source says any more")
    endif()
    string(REGEX REPLACE "(#~ )?msgid |\n|(#~ )?\"\"" "" id "${id}")
    string(REPLACE "@semicolon@" ";" id "${id}")
    if(id STREQUAL "")  # the header, which msgattrib always keeps
      continue()
    endif()
    string(APPEND problems "\n  ${what}: ${id}")
  endforeach()
endforeach()
if(NOT problems STREQUAL "")
  file(REMOVE ${merged})
  message(FATAL_ERROR "${PO} does not match the messages of the sources (update it, e.g. "
                      "msgmerge --update ${PO} build/po/quorvex-setup.pot):${problems}")
endif()
execute_process(COMMAND ${MSGFMT} --check-format --check-header -o ${MO} ${merged}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
file(REMOVE ${merged})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PO}: ${err}")
endif()
