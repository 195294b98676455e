# 64-bit Windows: the test twin of the 32-bit server, built only to run the
# Wine checks where 32-bit programs cannot run; never shipped.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
