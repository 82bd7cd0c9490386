# Builds the page with Vite and compiles page/dist into a Qt resource source file.
# Inputs: PAGE_DIR, QRC_FILE, OUTPUT, RCC.
if(NOT EXISTS "${PAGE_DIR}/node_modules/.package-lock.json"
   OR "${PAGE_DIR}/package-lock.json" IS_NEWER_THAN "${PAGE_DIR}/node_modules/.package-lock.json")
  execute_process(COMMAND npm ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY "${PAGE_DIR}" RESULT_VARIABLE npm_status)
  if(NOT npm_status EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${PAGE_DIR}")
  endif()
endif()

execute_process(COMMAND npm run build --silent
  WORKING_DIRECTORY "${PAGE_DIR}" RESULT_VARIABLE build_status)
if(NOT build_status EQUAL 0)
  message(FATAL_ERROR "page build failed")
endif()

file(GLOB_RECURSE assets RELATIVE "${PAGE_DIR}/dist" "${PAGE_DIR}/dist/*")
list(SORT assets)
set(qrc "<RCC>\n  <qresource prefix=\"/page\">\n")
foreach(asset IN LISTS assets)
  string(APPEND qrc "    <file alias=\"${asset}\">${PAGE_DIR}/dist/${asset}</file>\n")
endforeach()
string(APPEND qrc "  </qresource>\n</RCC>\n")
file(WRITE "${QRC_FILE}" "${qrc}")

execute_process(COMMAND "${RCC}" --name page --output "${OUTPUT}" "${QRC_FILE}" RESULT_VARIABLE rcc_status)
if(NOT rcc_status EQUAL 0)
  message(FATAL_ERROR "rcc failed on ${QRC_FILE}")
endif()
