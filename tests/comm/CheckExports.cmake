# Fails unless the shared library LIBRARY defines exactly the eight exports.
set(expected VekK4ExitComm VekK4GetCameraData VekK4GetCameraID VekK4GetModelName
             VekK4GetUserID VekK4InitComm VekK4SendCameraData VekK4SetUserID)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" symbol "${line}")
    list(APPEND exported ${symbol})
endforeach()
list(SORT exported)
if(NOT exported STREQUAL expected)
    message(FATAL_ERROR "exports differ:\n  got      ${exported}\n  expected ${expected}")
endif()
