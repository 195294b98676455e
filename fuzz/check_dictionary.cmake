# Checks the data model target's dictionary against the items ddhost registers:
# its "# kind words" section must hold ddhost's kind words, and its "# item
# names" section every registered item name and nothing else. Fails with the
# words that differ.
#
#   cmake -DDDHOST=<ddhost> -DDICTIONARY=fuzz/item_names.dict -P fuzz/check_dictionary.cmake

foreach(required DDHOST DICTIONARY)
  if(NOT ${required})
    message(FATAL_ERROR "-D${required}=... is required")
  endif()
endforeach()

# The dictionary's entries by section: a comment line opens one.
file(STRINGS ${DICTIONARY} lines)
set(section "")
set(dictionary_kinds "")
set(dictionary_names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^# (.*)$")
    set(section "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^\"(.*)\"$")
    set(entry "${CMAKE_MATCH_1}")  # taken before another MATCHES resets it
    if(section STREQUAL "kind words")
      list(APPEND dictionary_kinds "${entry}")
    elseif(section MATCHES "^item names")
      list(APPEND dictionary_names "${entry}")
    endif()
  endif()
endforeach()

# ddhost's item names: "<kind code>\t<name>" a line.
execute_process(COMMAND ${DDHOST} items OUTPUT_VARIABLE items RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ddhost items failed: ${status}")
endif()
string(REGEX MATCHALL "\t[^\n]+" tabbed "${items}")
set(registered_names "")
foreach(entry IN LISTS tabbed)
  string(SUBSTRING "${entry}" 1 -1 name)
  list(APPEND registered_names "${name}")
endforeach()

# ddhost's kind words, as its refusal of an unknown kind lists them.
execute_process(COMMAND ${DDHOST} compute no-such-kind-at-all x ERROR_VARIABLE refusal OUTPUT_QUIET)
if(NOT refusal MATCHES "one of ([^\n]+)")
  message(FATAL_ERROR "ddhost did not list its kind words: ${refusal}")
endif()
string(REPLACE ", " ";" registered_kinds "${CMAKE_MATCH_1}")

set(failures "")
function(compare what registered listed)
  set(missing ${registered})
  set(extra ${listed})
  if(listed)
    list(REMOVE_ITEM missing ${listed})
  endif()
  if(registered)
    list(REMOVE_ITEM extra ${registered})
  endif()
  if(NOT registered)
    message(FATAL_ERROR "ddhost gave no ${what}")
  endif()
  if(missing)
    list(JOIN missing ", " text)
    list(APPEND failures "${what} missing from the dictionary: ${text}")
  endif()
  if(extra)
    list(JOIN extra ", " text)
    list(APPEND failures "${what} in the dictionary that ddhost does not have: ${text}")
  endif()
  set(failures ${failures} PARENT_SCOPE)
endfunction()
compare("kind words" "${registered_kinds}" "${dictionary_kinds}")
compare("item names" "${registered_names}" "${dictionary_names}")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${DICTIONARY}:\n${text}")
endif()
list(LENGTH registered_names count)
message(STATUS "${DICTIONARY}: the ${count} registered item names and the kind words, nothing else")
