# Reads the sound table, levels.txt, for the build: TIDEWAKE_SOUND_FILES
# lists every file it names, and the game's sound bank is written from it
# into <build>/generated/assets/sound/sound_bank_table.h.

set(TIDEWAKE_SOUND_TABLE ${CMAKE_CURRENT_LIST_DIR}/levels.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TIDEWAKE_SOUND_TABLE})

file(STRINGS ${TIDEWAKE_SOUND_TABLE} tidewake_table_lines REGEX "^(class|sound)[ \t]")
set(TIDEWAKE_SOUND_FILES)
set(tidewake_bank_rows)
foreach(line IN LISTS tidewake_table_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 key)
  list(GET fields 1 name)
  if(key STREQUAL "class")
    list(GET fields 5 tidewake_kind_${name})
  else()
    list(LENGTH fields count)
    if(count LESS 6)
      message(FATAL_ERROR "levels.txt: the line of ${name} wants FILE CLASS MIN-SECONDS MAX-SECONDS HANDLE")
    endif()
    list(GET fields 2 cls)
    list(GET fields 4 longest)
    list(GET fields 5 handle)
    list(APPEND TIDEWAKE_SOUND_FILES ${name})
    if(NOT handle STREQUAL "-")
      if(tidewake_kind_${cls} STREQUAL "loop")
        set(loops true)
      else()
        set(loops false)
      endif()
      string(APPEND tidewake_bank_rows "  X(\"${name}\", ${handle}, ${loops}, ${longest}) \\\n")
    endif()
  endif()
endforeach()

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/assets/sound/sound_bank_table.h CONTENT
"// Written by the build from assets/sound/levels.txt: every sample the game
// loads, as X(file, handle in SoundBank, loops, longest in seconds).
#pragma once

#define TIDEWAKE_SOUND_BANK(X) \\
${tidewake_bank_rows}
" @ONLY)
