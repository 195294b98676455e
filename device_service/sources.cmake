# The service's sources in two parts: what any host build uses (the Windows
# host library among them), and what reaches a device over a wire (link/).
set(VELTRA_DEVICE_SERVICE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journaling.cpp
    ${CMAKE_CURRENT_LIST_DIR}/json.cpp
    ${CMAKE_CURRENT_LIST_DIR}/methods.cpp
    ${CMAKE_CURRENT_LIST_DIR}/operations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/refusal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/secrets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/values.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views.cpp
    ${CMAKE_CURRENT_LIST_DIR}/words.cpp)
set(VELTRA_DEVICE_SERVICE_WIRE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/carrying.cpp
    ${CMAKE_CURRENT_LIST_DIR}/connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/download.cpp
    ${CMAKE_CURRENT_LIST_DIR}/restore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/status.cpp
    ${CMAKE_CURRENT_LIST_DIR}/units.cpp
    ${CMAKE_CURRENT_LIST_DIR}/upload.cpp)
