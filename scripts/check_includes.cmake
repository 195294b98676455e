# Checks every #include "..." of the source tree against the folder table of
# the maintainers' guide, docs/maintainers.md (columns: folder, what it holds,
# what it may include).
#
#   cmake -DROOT=<source tree> [-DSTAMP=<file>] [-DDEPFILE=<file>] -P check_includes.cmake
#
# A file belongs to the longest folder of the table that holds it; files in no
# such folder are not checked. A folder may include its own files and those of
# the folders its row names (`component/host`, `component/*`, `refhost/`: every
# file under that path); "everything" allows any file of the tree. Angle-bracket
# includes are not the tree's and are not checked. An include is resolved as
# the compiler does for the tree's targets: next to the including file, then
# under the folder of its row, then under component/, then under the root. A
# row whose last column names "generated headers" may also include files the
# build writes (found nowhere in the tree). On success STAMP is touched and
# DEPFILE lists what was read, so the build runs the check again only when one
# of them (or a checked folder) changes.

if(NOT ROOT)
  message(FATAL_ERROR "check_includes: give the source tree as -DROOT=<path>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# The lines of a file as a list. Characters CMake's lists treat specially are
# blanked first: neither the table nor an #include line needs them.
function(read_lines path out)
  file(READ "${path}" text)
  string(REGEX REPLACE "[][;\\\\]" " " text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A path of the table as a prefix of the files it names: `component/*` and
# `component/` both name every file under component/.
function(as_prefix path out)
  string(REGEX REPLACE "\\*$" "" path "${path}")
  if(NOT path MATCHES "/$")
    string(APPEND path "/")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# ---- the table ---------------------------------------------------------------------

read_lines("${ROOT}/docs/maintainers.md" readme)
set(folders "")
set(in_table FALSE)
foreach(line IN LISTS readme)
  if(line MATCHES "^\\| *Folder *\\|")
    set(in_table TRUE)
    continue()
  endif()
  if(NOT in_table)
    continue()
  endif()
  if(NOT line MATCHES "^\\|")
    break()
  endif()
  if(line MATCHES "^\\|[-: |]*$")
    continue()
  endif()
  # The first cell names the folders, the last what they may include.
  string(REGEX MATCH "^\\|([^|]*)\\|" first "${line}")
  string(REGEX MATCH "\\|([^|]*)\\| *$" last "${line}")
  set(last "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "`[^`]+`" row_folders "${first}")
  if(last MATCHES "everything")
    set(allowed "*")
  else()
    string(REGEX MATCHALL "`[^`]+`" quoted "${last}")
    set(allowed "")
    foreach(path IN LISTS quoted)
      string(REPLACE "`" "" path "${path}")
      as_prefix("${path}" path)
      list(APPEND allowed "${path}")
    endforeach()
  endif()
  foreach(folder IN LISTS row_folders)
    string(REPLACE "`" "" folder "${folder}")
    as_prefix("${folder}" folder)
    list(APPEND folders "${folder}")
    set("allowed_${folder}" "${allowed}")
    set("text_${folder}" "${last}")
  endforeach()
endforeach()
if(NOT folders)
  message(FATAL_ERROR "check_includes: no folder table (| Folder | ... |) in ${ROOT}/docs/maintainers.md")
endif()

# The table's folder that holds a path (relative to the root), the longest one.
function(owner_of path out)
  set(best "")
  string(LENGTH "" best_length)
  foreach(folder IN LISTS folders)
    string(FIND "${path}" "${folder}" at)
    string(LENGTH "${folder}" length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best "${folder}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# ---- the includes ------------------------------------------------------------------

set(sources "")
set(read_paths "${ROOT}/docs/maintainers.md")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${ROOT}/${folder}")
    file(GLOB_RECURSE found LIST_DIRECTORIES true RELATIVE "${ROOT}"
         "${ROOT}/${folder}*")
    foreach(path IN LISTS found)
      if(IS_DIRECTORY "${ROOT}/${path}")
        list(APPEND read_paths "${ROOT}/${path}")
      elseif(path MATCHES "\\.(h|hh|hpp|c|cc|cpp|cxx|inc|ipp)$")
        list(APPEND sources "${path}")
      endif()
    endforeach()
    list(APPEND read_paths "${ROOT}/${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES sources)
list(SORT sources)

set(violations "")
foreach(source IN LISTS sources)
  owner_of("${source}" owner)
  list(APPEND read_paths "${ROOT}/${source}")
  if(allowed_${owner} STREQUAL "*")
    continue()
  endif()
  get_filename_component(source_dir "${source}" DIRECTORY)
  read_lines("${ROOT}/${source}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(target "")
    foreach(base IN ITEMS "${source_dir}" "${owner}" "component" ".")
      if(EXISTS "${ROOT}/${base}/${name}" AND NOT IS_DIRECTORY "${ROOT}/${base}/${name}")
        get_filename_component(found "${ROOT}/${base}/${name}" ABSOLUTE)
        file(RELATIVE_PATH target "${ROOT}" "${found}")
        break()
      endif()
    endforeach()
    if(NOT target AND text_${owner} MATCHES "generated headers")
      continue()
    endif()
    if(NOT target)
      list(APPEND violations "${source}:${number}: \"${name}\" is no file of the source tree")
      continue()
    endif()
    set(ok FALSE)
    foreach(prefix IN LISTS owner allowed_${owner})
      string(FIND "${target}" "${prefix}" at)
      if(at EQUAL 0)
        set(ok TRUE)
        break()
      endif()
    endforeach()
    if(NOT ok)
      string(STRIP "${text_${owner}}" may)
      list(APPEND violations
           "${source}:${number}: \"${name}\" (${target}) is outside what ${owner} may include: ${may}")
    endif()
  endforeach()
endforeach()

if(violations)
  foreach(violation IN LISTS violations)
    message(NOTICE "${violation}")
  endforeach()
  list(LENGTH violations count)
  message(FATAL_ERROR "${count} include(s) break the folder table of docs/maintainers.md.")
endif()

if(DEPFILE AND STAMP)
  list(JOIN read_paths " \\\n  " depends)
  file(WRITE "${DEPFILE}" "${STAMP}: \\\n  ${depends}\n")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
