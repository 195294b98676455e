# Writes the two interface-identifier resources from the identifiers of the
# default interfaces in the component's IDL: a 32-bit length 16, then the
# identifier in its 16-byte little-endian layout.
# Run as: cmake -DIDL=component.idl -DOUTPUT=iid_resources.rc -P iid_resources.cmake
file(READ "${IDL}" idl)
set(text "// Generated from ${IDL}; do not edit.\n")
foreach(pair "_KernelInformation;_IID_KERNELINFORMATION" "_DDDataModel;_IID_DDDATAMODEL")
  list(GET pair 0 interface)
  list(GET pair 1 type)
  string(REGEX MATCH "uuid\\(([0-9a-fA-F-]+)\\)[^]]*\\][ \n]*interface ${interface} " _ "${idl}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no identifier for ${interface} in ${IDL}")
  endif()
  set(id "${CMAKE_MATCH_1}")
  # 32-bit numbers end in L; the rest are 16-bit words, little-endian: the
  # eight single bytes go in pairs, the second byte high.
  string(SUBSTRING "${id}" 0 8 data1)
  string(SUBSTRING "${id}" 9 4 data2)
  string(SUBSTRING "${id}" 14 4 data3)
  string(REPLACE "-" "" tail "${id}")
  string(SUBSTRING "${tail}" 16 16 tail)
  set(words "")
  foreach(at 0 4 8 12)
    math(EXPR second "${at} + 2")
    string(SUBSTRING "${tail}" ${at} 2 low)
    string(SUBSTRING "${tail}" ${second} 2 high)
    string(APPEND words ", 0x${high}${low}")
  endforeach()
  string(APPEND text "1 ${type} { 16L, 0x${data1}L, 0x${data2}, 0x${data3}${words} }\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
