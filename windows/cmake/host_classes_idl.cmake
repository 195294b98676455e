# Writes the host library's coclasses, one per created-class row of
# component/host/classes.def. Each class identifier is a name-based UUID of the
# class name under the host library's identifier: fixed from build to build,
# and a new row needs no edit here.
# Run as: cmake -DCLASSES=classes.def -DNAMESPACE=<library uuid> -DOUTPUT=out.idl -P host_classes_idl.cmake
file(STRINGS "${CLASSES}" rows REGEX "^CREATED_CLASS\\(")
set(text "// Generated from ${CLASSES}; do not edit.\n")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^CREATED_CLASS\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)" _ "${row}")
  string(UUID id NAMESPACE "${NAMESPACE}" NAME "${CMAKE_MATCH_1}" TYPE SHA1)
  string(TOLOWER "${id}" id)
  string(APPEND text "[uuid(${id})] coclass ${CMAKE_MATCH_1} { [default] interface ${CMAKE_MATCH_2}; }\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
