# Writes the source of hart::ManufacturerName from the manufacturer table, a
# tab-separated file: a header line "code<TAB>name", then one maker a line,
# codes in decimal and ascending; blank lines are passed over. Anything else
# in it fails the build.
#
#   cmake -DTABLE=hart/manufacturers.tsv -DOUT=<file.cpp> -P hart/manufacturers.cmake

if(NOT TABLE OR NOT OUT)
  message(FATAL_ERROR "manufacturers: give -DTABLE=<tsv> and -DOUT=<cpp>")
endif()

file(READ "${TABLE}" text)
# A semicolon would split CMake's list: a stand-in carries it through.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(rows "")
set(count 0)
set(previous -1)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(number EQUAL 1)
    if(NOT line STREQUAL "code\tname")
      message(FATAL_ERROR "${TABLE}:1: the header must be \"code<TAB>name\"")
    endif()
    continue()
  endif()
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9]+)\t([^\t]+)$")
    message(FATAL_ERROR "${TABLE}:${number}: expected a decimal code, a tab and a name")
  endif()
  set(code "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "^0+([0-9])" "\\1" code "${code}")
  string(LENGTH "${code}" digits)
  if(digits GREATER 5 OR code GREATER 65535)
    message(FATAL_ERROR "${TABLE}:${number}: code ${code} beyond 16 bits")
  endif()
  if(NOT code GREATER previous)
    message(FATAL_ERROR "${TABLE}:${number}: code ${code} does not follow ${previous}")
  endif()
  set(previous "${code}")
  string(REPLACE "\\" "\\\\" name "${name}")
  string(REPLACE "\"" "\\\"" name "${name}")
  string(REPLACE "${semicolon}" ";" name "${name}")
  string(APPEND rows "    {${code}, \"${name}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TABLE}: no makers")
endif()

set(source "// Written by hart/manufacturers.cmake from hart/manufacturers.tsv: change the table, not this file.
#include \"hart/manufacturers.hpp\"

#include <algorithm>
#include <array>

namespace veltra::hart {
namespace {

struct Maker {
    std::uint16_t code;
    std::string_view name;
};

// Ascending by code.
constexpr std::array<Maker, ${count}> kMakers = {{
${rows}}};

}  // namespace

std::string_view ManufacturerName(std::uint16_t code) {
    const auto maker = std::lower_bound(kMakers.begin(), kMakers.end(), code,
                                        [](const Maker& m, std::uint16_t c) { return m.code < c; });
    return maker != kMakers.end() && maker->code == code ? maker->name : std::string_view{};
}

}  // namespace veltra::hart
")
# Written only when it changes, so an unchanged table rebuilds nothing.
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL source)
  file(WRITE "${OUT}" "${source}")
endif()
