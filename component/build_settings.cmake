# Settings fixed when the component is built, shared by every build that
# compiles the component or plays the device (Linux, Windows, the simulated
# device, the tests). Include once per project; targets that need the settings
# link veltra_build_settings.

# The device's service access code: the code that opens service access. It is
# a setting of the build so that no source spells it.
set(VELTRA_SERVICE_ACCESS_CODE 8261 CACHE STRING "The device's service access code, 0 to 9999")
if(NOT VELTRA_SERVICE_ACCESS_CODE MATCHES "^[0-9]+$" OR VELTRA_SERVICE_ACCESS_CODE GREATER 9999)
  message(FATAL_ERROR "VELTRA_SERVICE_ACCESS_CODE must be a whole number from 0 to 9999, not '${VELTRA_SERVICE_ACCESS_CODE}'")
endif()

add_library(veltra_build_settings INTERFACE)
# Leading zeros would make an octal literal.
math(EXPR VELTRA_SERVICE_ACCESS_CODE_DECIMAL "${VELTRA_SERVICE_ACCESS_CODE} + 0")
target_compile_definitions(veltra_build_settings INTERFACE
  VELTRA_SERVICE_ACCESS_CODE=${VELTRA_SERVICE_ACCESS_CODE_DECIMAL})
