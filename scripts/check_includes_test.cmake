# Runs check_includes.cmake on small trees made here: one that keeps its
# table, one with a deliberately bad include, one with an include of no file,
# and one under this project's own table where registration includes menus/.
#
#   cmake -DCHECK=<check_includes.cmake> -DTABLE=<docs/maintainers.md> -DWORK=<scratch dir> -P check_includes_test.cmake

foreach(required CHECK TABLE WORK)
  if(NOT ${required})
    message(FATAL_ERROR "check_includes_test: -D${required}=... is missing")
  endif()
endforeach()

set(failures "")

function(write path content)
  file(WRITE "${tree}/${path}" "${content}")
endfunction()

# Runs the check on ${tree}; expects success, or failure with every given
# text in its output.
function(expect outcome)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(output "${out}${err}")
  if(outcome STREQUAL "PASS" AND NOT result EQUAL 0)
    set(failures "${failures}\n${tree}: expected to pass, failed:\n${output}" PARENT_SCOPE)
  elseif(outcome STREQUAL "FAIL")
    if(result EQUAL 0)
      set(failures "${failures}\n${tree}: expected to fail, passed" PARENT_SCOPE)
      return()
    endif()
    foreach(text IN LISTS ARGN)
      string(FIND "${output}" "${text}" at)
      if(at EQUAL -1)
        set(failures "${failures}\n${tree}: output lacks \"${text}\":\n${output}" PARENT_SCOPE)
      endif()
    endforeach()
  endif()
endfunction()

set(table [=[
# A tree

| Folder | What it holds | What it may include |
|---|---|---|
| `lib/core/` | the core | the standard library |
| `lib/app/`, `lib/tool/` | what uses it | `lib/core` |
| `lib/top/` | the top | `lib/*` |
| `checks/` | tests | everything |

Text after the table: | `lib/core/` | is not a row.
]=])

# A tree that keeps its table: own files, named folders, subfolders, ../ paths,
# angle brackets and commented-out lines.
set(tree "${WORK}/good")
file(REMOVE_RECURSE "${tree}")
write(docs/maintainers.md "${table}")
write(lib/core/a.hpp "#pragma once\n#include <vector>\n#include \"b.hpp\"\n// #include \"lib/app/main.cpp\"\n")
write(lib/core/b.hpp "#pragma once\n#include \"lib/core/deep/c.hpp\"\n")
write(lib/core/deep/c.hpp "#pragma once\n#include \"../a.hpp\"\n")
write(lib/app/main.cpp "#include \"lib/core/a.hpp\"\n  #  include \"lib/app/main.hpp\"\n")
write(lib/app/main.hpp "#pragma once\n")
write(lib/tool/tool.cpp "#include \"lib/core/a.hpp\"\n")
write(lib/top/top.cpp "#include \"lib/app/main.hpp\"\n#include \"lib/tool/tool.cpp\"\n")
write(checks/t.cpp "#include \"lib/top/top.cpp\"\n#include \"lib/app/main.hpp\"\n")
write(other/x.cpp "#include \"lib/app/main.hpp\"\n")
expect(PASS)

# The core reaches up into a folder that uses it; so does a sibling.
write(lib/core/bad.hpp "#pragma once\n\n#include \"lib/app/main.hpp\"\n")
write(lib/tool/bad.cpp "#include \"lib/app/main.hpp\"\n")
expect(FAIL "lib/core/bad.hpp:3: \"lib/app/main.hpp\"" "lib/tool/bad.cpp:1:" "2 include(s)")
file(REMOVE "${tree}/lib/core/bad.hpp" "${tree}/lib/tool/bad.cpp")
expect(PASS)

# An include that names no file of the tree.
write(lib/app/lost.cpp "#include \"lib/core/gone.hpp\"\n")
expect(FAIL "lib/app/lost.cpp:1: \"lib/core/gone.hpp\" is no file of the source tree")
file(REMOVE "${tree}/lib/app/lost.cpp")

# A guide without the table is an error, not a pass.
write(docs/maintainers.md "# A tree\n")
expect(FAIL "no folder table")

# This project's own table: registration may take names from containers/ and
# relations/, never from menus/.
set(tree "${WORK}/project")
file(REMOVE_RECURSE "${tree}")
file(READ "${TABLE}" readme)
write(docs/maintainers.md "${readme}")
write(component/menus/routes.hpp "#pragma once\n")
write(component/containers/arrays.hpp "#pragma once\n")
write(component/relations/refresh_relations.hpp "#pragma once\n")
write(component/registration/item_names.hpp
      "#pragma once\n#include \"containers/arrays.hpp\"\n#include \"relations/refresh_relations.hpp\"\n")
expect(PASS)
write(component/registration/registration.cpp "#include \"registration/item_names.hpp\"\n#include \"menus/routes.hpp\"\n")
expect(FAIL "component/registration/registration.cpp:2: \"menus/routes.hpp\" (component/menus/routes.hpp)")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
