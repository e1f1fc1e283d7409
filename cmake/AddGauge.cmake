# add_gauge(<name> SOURCES <files...> RC <file.rc> [BITMAPS <files...>] [NO_FRAME | FRAME_610]
#           [PICTURES <bits> <language> | PICTURES ANY])
#
# NO_FRAME leaves out the version-800 frame: the sources then define the exported records
# ImportTable and Linkage and the entry dll_entry themselves (test plug-ins with records of
# their own). FRAME_610 builds an older-interface plug-in on the version-610 frame
# (gauges/older), whose entry is dll_entry_610.
#
# PICTURES: every bitmap resource must be uncompressed, of <bits> bits per pixel, in resource
# language <language>. A plug-in on the version-800 frame takes 24 1033, the pictures that
# interface draws; FRAME_610 and NO_FRAME check none unless given. ANY checks none.
#
# Makes the plug-in <name>.gau: a 32-bit PE DLL with no C runtime and no import table, entry
# point dll_entry (dll_entry_610 on the version-610 frame), exporting exactly the data records
# ImportTable and Linkage, its export directory naming the file, its bitmaps as resources, and
# no timestamps, so that equal sources give equal bytes. A check after linking fails the build
# when any of that does not hold.

set(GAUGE_COMPILE_OPTIONS
    -O2 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-unwind-tables -fno-ident -fno-zero-initialized-in-bss -fno-stack-protector
    -fno-threadsafe-statics -Wall -Wextra -Werror)

set(GAUGE_LINK_OPTIONS
    -nostdlib -nostartfiles -s -Wl,--no-insert-timestamp
    -Wl,-T,${CMAKE_SOURCE_DIR}/frame/plugin.ld -Wl,--enable-reloc-section)

function(add_gauge name)
  cmake_parse_arguments(PARSE_ARGV 1 G "NO_FRAME;FRAME_610" "RC" "SOURCES;BITMAPS;PICTURES")
  if(NOT G_SOURCES OR NOT G_RC)
    message(FATAL_ERROR "add_gauge(${name}): SOURCES and RC are required")
  endif()

  set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
  file(WRITE ${def} "LIBRARY \"${name}.gau\"\nEXPORTS\n  ImportTable DATA\n  Linkage DATA\n")

  add_library(${name} MODULE ${G_SOURCES} ${G_RC} ${def})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".gau" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${GAUGE_OUTPUT_DIR}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/frame/plugin.ld)
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${GAUGE_COMPILE_OPTIONS}>)
  if(G_FRAME_610)
    target_link_options(${name} PRIVATE ${GAUGE_LINK_OPTIONS} -Wl,-e,_dll_entry_610@12)
  else()
    target_link_options(${name} PRIVATE ${GAUGE_LINK_OPTIONS} -Wl,-e,_dll_entry@12)
  endif()
  if(G_NO_FRAME)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE gcc)
  elseif(G_FRAME_610)
    target_link_libraries(${name} PRIVATE gauge_frame_610 gcc)
  else()
    target_link_libraries(${name} PRIVATE gauge_frame gcc)
  endif()

  # The .rc names its bitmaps by file name; they are found beside it or in the listed folders.
  set(rc_dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(bmp IN LISTS G_BITMAPS)
    get_filename_component(dir ${bmp} DIRECTORY)
    list(APPEND rc_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES rc_dirs)
  set(rc_flags "")
  foreach(dir IN LISTS rc_dirs)
    string(APPEND rc_flags " --include-dir=${dir}")
  endforeach()
  set_source_files_properties(${G_RC} PROPERTIES
    COMPILE_FLAGS "${rc_flags}" OBJECT_DEPENDS "${G_BITMAPS}")

  if(NOT DEFINED G_PICTURES AND NOT G_NO_FRAME AND NOT G_FRAME_610)
    set(G_PICTURES 24 1033)
  endif()
  set(picture_check "")
  if(DEFINED G_PICTURES AND NOT G_PICTURES STREQUAL "ANY")
    list(LENGTH G_PICTURES n)
    if(NOT n EQUAL 2)
      message(FATAL_ERROR "add_gauge(${name}): PICTURES takes <bits> <language> or ANY")
    endif()
    set(picture_check --pictures ${G_PICTURES})
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-plugin $<TARGET_FILE:${name}> ${name} ${picture_check}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY GAUGE_TARGETS ${name})
endfunction()
