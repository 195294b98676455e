# The pieces of the page the build takes from npm (package.json, pinned by
# package-lock.json): the chart library, uPlot. Included by tools/ddhost's
# CMakeLists.txt, it sets VELTRA_WEB_VENDOR ("URL=FILE" entries) and
# VELTRA_WEB_VENDOR_DEPENDS; run as a script (cmake -P) it is the build step
# itself: `npm ci` from a copy of the lock file into the build tree, what npm
# prints kept in a log.
if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DNPM=... -DPAGE_DIR=... -DWORK_DIR=... -P vendor.cmake
  file(MAKE_DIRECTORY "${WORK_DIR}")
  file(COPY_FILE "${PAGE_DIR}/package.json" "${WORK_DIR}/package.json" ONLY_IF_DIFFERENT)
  file(COPY_FILE "${PAGE_DIR}/package-lock.json" "${WORK_DIR}/package-lock.json" ONLY_IF_DIFFERENT)
  execute_process(
    COMMAND "${NPM}" ci --ignore-scripts --no-audit --no-fund --prefix "${WORK_DIR}"
    WORKING_DIRECTORY "${WORK_DIR}"
    OUTPUT_FILE "${WORK_DIR}/npm.log"
    ERROR_FILE "${WORK_DIR}/npm.log"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci for the web console's page failed (${result}); see ${WORK_DIR}/npm.log")
  endif()
  # npm keeps the files' dates from the package: mark them new, so the build
  # does not run this again.
  foreach(output IN LISTS OUTPUTS)
    file(TOUCH_NOCREATE "${output}")
  endforeach()
  return()
endif()

find_program(VELTRA_NPM npm)
if(NOT VELTRA_NPM)
  message(STATUS "npm not found: the web console's trend shows its values without a chart")
  return()
endif()

set(veltra_vendor_dir ${CMAKE_CURRENT_BINARY_DIR}/web_vendor)
set(veltra_uplot_dist ${veltra_vendor_dir}/node_modules/uplot/dist)
set(veltra_vendor_outputs ${veltra_uplot_dist}/uPlot.esm.js ${veltra_uplot_dist}/uPlot.min.css)
add_custom_command(
  OUTPUT ${veltra_vendor_outputs}
  COMMAND ${CMAKE_COMMAND} -DNPM=${VELTRA_NPM} -DPAGE_DIR=${CMAKE_CURRENT_LIST_DIR} -DWORK_DIR=${veltra_vendor_dir}
          "-DOUTPUTS=${veltra_vendor_outputs}" -P ${CMAKE_CURRENT_LIST_DIR}/vendor.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/package.json ${CMAKE_CURRENT_LIST_DIR}/package-lock.json
          ${CMAKE_CURRENT_LIST_DIR}/vendor.cmake
  COMMENT "Installing the web console's chart library with npm ci (log: ${veltra_vendor_dir}/npm.log)"
  VERBATIM)
set(VELTRA_WEB_VENDOR
    /vendor/uPlot.esm.js=${veltra_uplot_dist}/uPlot.esm.js
    /vendor/uPlot.min.css=${veltra_uplot_dist}/uPlot.min.css)
set(VELTRA_WEB_VENDOR_DEPENDS ${veltra_vendor_outputs})
