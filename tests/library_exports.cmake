# Reads the built libveltra_dd.so with binutils and checks what it shows a
# host and where its constants live:
#   - the defined dynamic symbols are exactly the reviewed list below;
#   - the writable, never-protected sections (.data, .bss) hold no tables but
#     the reviewed ones below;
#   - with CHECK_SIZE (Release builds), the stripped library is at most 512 KiB.
# cmake -DLIBRARY=... -DNM=... -DREADELF=... -DSTRIP=... -DWORK_DIR=... [-DCHECK_SIZE=ON] -P library_exports.cmake

# The two entry points, and the type information of the host boundary's
# classes that the component's objects and its throws carry to the host.
set(REVIEWED_EXPORTS
  "VeltraDD_CreateDDDataModel"
  "VeltraDD_CreateKernelInformation"
  "typeinfo for veltra::host::Error"
  "typeinfo for veltra::host::IDDDataModel"
  "typeinfo for veltra::host::IDevArray"
  "typeinfo for veltra::host::IDevCollection"
  "typeinfo for veltra::host::IDevVariable"
  "typeinfo for veltra::host::IKernelInformation"
  "typeinfo for veltra::host::IMethodContext"
  "typeinfo for veltra::host::IMethodContext2"
  "typeinfo for veltra::host::IObject"
  "typeinfo for veltra::host::ITypedItem"
  "typeinfo name for veltra::host::Error"
  "typeinfo name for veltra::host::IDDDataModel"
  "typeinfo name for veltra::host::IDevArray"
  "typeinfo name for veltra::host::IDevCollection"
  "typeinfo name for veltra::host::IDevVariable"
  "typeinfo name for veltra::host::IKernelInformation"
  "typeinfo name for veltra::host::IMethodContext"
  "typeinfo name for veltra::host::IMethodContext2"
  "typeinfo name for veltra::host::IObject"
  "typeinfo name for veltra::host::ITypedItem")

# Objects of more than 8 bytes allowed in .data and .bss: none. Every table of
# the component is constant; what a host may see of it is read-only once loaded.
set(REVIEWED_WRITABLE "")

set(STRIPPED_LIMIT 524288)

foreach(tool LIBRARY NM READELF)
  if(NOT ${tool})
    message(FATAL_ERROR "library_exports.cmake needs -D${tool}=...")
  endif()
endforeach()

function(run_tool out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}): ${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")

# ---- exports ----
run_tool(dynamic ${NM} -D -C --defined-only --format=posix ${LIBRARY})
string(REPLACE "\n" ";" lines "${dynamic}")
set(exported "")
foreach(line IN LISTS lines)
  # posix format: "<name> <type> <value> [<size>]"; the name itself has blanks.
  if(line MATCHES "^(.+) [A-Za-z] [0-9a-f]+( [0-9a-f]+)?$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT exported)
set(reviewed ${REVIEWED_EXPORTS})
list(SORT reviewed)
if(NOT exported STREQUAL reviewed)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${reviewed})
  set(missing ${reviewed})
  list(REMOVE_ITEM missing ${exported})
  string(APPEND failures "exported symbols differ from the reviewed list\n  not reviewed: ${extra}\n  missing: ${missing}\n")
endif()

# ---- writable sections ----
run_tool(sections ${READELF} -S -W ${LIBRARY})
string(REPLACE "\n" ";" lines "${sections}")
set(ranges "")
foreach(line IN LISTS lines)
  # "  [25] .data   PROGBITS  <addr> <off> <size> <es> <flags> ..."
  if(line MATCHES "\\] (\\.data|\\.bss) +[A-Z]+ +([0-9a-f]+) [0-9a-f]+ ([0-9a-f]+) ")
    list(APPEND ranges "${CMAKE_MATCH_1}:${CMAKE_MATCH_2}:${CMAKE_MATCH_3}")
  endif()
endforeach()
if(NOT ranges)
  string(APPEND failures "no .data or .bss section found in ${LIBRARY}\n")
endif()

run_tool(symbols ${NM} -C -S --defined-only --format=posix ${LIBRARY})
string(REPLACE "\n" ";" lines "${symbols}")
set(writable "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^(.+) ([dDbB]) ([0-9a-f]+) ([0-9a-f]+)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  math(EXPR address "0x${CMAKE_MATCH_3}")
  math(EXPR size "0x${CMAKE_MATCH_4}")
  if(size LESS_EQUAL 8)
    continue()
  endif()
  foreach(range IN LISTS ranges)
    string(REPLACE ":" ";" parts "${range}")
    list(GET parts 1 start)
    list(GET parts 2 length)
    math(EXPR start "0x${start}")
    math(EXPR end "${start} + 0x${length}")
    if(address GREATER_EQUAL start AND address LESS end)
      list(APPEND writable "${name}")
    endif()
  endforeach()
endforeach()
set(unreviewed ${writable})
if(unreviewed AND REVIEWED_WRITABLE)
  list(REMOVE_ITEM unreviewed ${REVIEWED_WRITABLE})
endif()
if(unreviewed)
  string(APPEND failures "objects in writable .data/.bss not reviewed: ${unreviewed}\n")
endif()

# ---- size ----
if(CHECK_SIZE)
  if(NOT STRIP OR NOT WORK_DIR)
    message(FATAL_ERROR "the size check needs -DSTRIP=... and -DWORK_DIR=...")
  endif()
  set(stripped "${WORK_DIR}/libveltra_dd.stripped.so")
  run_tool(ignored ${STRIP} -o ${stripped} ${LIBRARY})
  file(SIZE ${stripped} stripped_size)
  message(STATUS "stripped libveltra_dd.so: ${stripped_size} bytes (limit ${STRIPPED_LIMIT})")
  if(stripped_size GREATER STRIPPED_LIMIT)
    string(APPEND failures "stripped library has ${stripped_size} bytes, more than ${STRIPPED_LIMIT}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "exports: ${exported}")
