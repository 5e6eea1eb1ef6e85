# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the GENMIDI lump of a WAD as a C++ array: cmake -DWAD=FILE -DOUT=FILE.cpp -P this.
# Reads only the header, the directory and the lump; stops with one line when the WAD is
# not one or holds no GENMIDI lump of the right kind.
function(u32le hex position out)
  set(value 0)
  foreach(i 3 2 1 0)
    math(EXPR at "${position} + ${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

file(READ "${WAD}" header LIMIT 12 HEX)
string(SUBSTRING "${header}" 0 8 magic)
if(NOT magic STREQUAL "49574144" AND NOT magic STREQUAL "50574144")
  message(FATAL_ERROR "${WAD}: not a WAD")
endif()
u32le("${header}" 8 lumps)
u32le("${header}" 16 directory)
math(EXPR directory_bytes "${lumps} * 16")
file(READ "${WAD}" entries OFFSET ${directory} LIMIT ${directory_bytes} HEX)

# "GENMIDI" and its zero byte, found at a name's place in an entry (8 bytes into 16).
set(name "47454e4d49444900")
set(found -1)
set(rest "${entries}")
set(base 0)
while(found LESS 0)
  string(FIND "${rest}" "${name}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${WAD}: no GENMIDI lump")
  endif()
  math(EXPR absolute "${base} + ${at}")
  math(EXPR place "${absolute} % 32")
  if(place EQUAL 16)
    math(EXPR found "${absolute} - 16")
  else()
    math(EXPR next "${at} + 2")
    string(SUBSTRING "${rest}" ${next} -1 rest)
    math(EXPR base "${base} + ${next}")
  endif()
endwhile()
u32le("${entries}" ${found} offset)
math(EXPR size_at "${found} + 8")
u32le("${entries}" ${size_at} size)
file(READ "${WAD}" lump OFFSET ${offset} LIMIT ${size} HEX)
string(LENGTH "${lump}" hex_length)
math(EXPR expected "${size} * 2")
string(SUBSTRING "${lump}" 0 16 lump_magic)
# "#OPL_II#", and at least the 175 instruments of 36 bytes.
if(NOT hex_length EQUAL expected OR NOT lump_magic STREQUAL "234f504c5f494923" OR size LESS 6308)
  message(FATAL_ERROR "${WAD}: its GENMIDI lump is not an FM bank")
endif()

string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${lump}")
string(REPEAT "0x..," 16 row)
string(REGEX REPLACE "(${row})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.part"
     "// Generated from the GENMIDI lump of ${WAD_NAME} by extract_genmidi.cmake.\n"
     "#include \"pc/sbk/fm/default_bank.h\"\n\n"
     "namespace pc::sbk {\n\n"
     "const std::uint8_t kDefaultFmBank[] = {\n${bytes}};\n"
     "const std::size_t kDefaultFmBankBytes = sizeof kDefaultFmBank;\n\n"
     "}  // namespace pc::sbk\n")
file(RENAME "${OUT}.part" "${OUT}")
