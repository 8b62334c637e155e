# Plays a scene with the Linux player and with the Windows one under wine and fails
# unless both exit alike and print the same trace, addresses aside: an address
# (hexadecimal, or a material handle written as a decimal) differs between two
# processes, and so does the padding after it.
# -DLINUX_PLAYER=... -DLINUX_PLUGINS=... -DRUN=wine-run-script -DWINDOWS_PLAYER=...
#   -DWINDOWS_PLUGINS=... -DSCENE=... -DOUT=folder for the two traces
if(NOT EXISTS ${LINUX_PLAYER})
  message(FATAL_ERROR "no Linux player at ${LINUX_PLAYER}: build the Linux build first "
                      "(./ombrix test builds it before this one), or give -DOMBRIX_LINUX_BUILD=folder")
endif()
execute_process(COMMAND ${LINUX_PLAYER} --plugins ${LINUX_PLUGINS} ${SCENE}
                OUTPUT_VARIABLE linux_trace ERROR_VARIABLE linux_errors RESULT_VARIABLE linux_status TIMEOUT 120)
execute_process(COMMAND ${RUN} ${WINDOWS_PLAYER} --plugins ${WINDOWS_PLUGINS} ${SCENE}
                OUTPUT_VARIABLE windows_trace ERROR_VARIABLE windows_errors RESULT_VARIABLE windows_status TIMEOUT 120)

function(without_addresses text out)
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "0x[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]+" "ADDRESS" text "${text}")
  string(REGEX REPLACE "([^0-9.])[0-9][0-9][0-9][0-9][0-9][0-9][0-9]+([^0-9.])" "\\1ADDRESS\\2" text "${text}")
  string(REGEX REPLACE "  +" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
without_addresses("${linux_trace}" linux_trace)
without_addresses("${windows_trace}" windows_trace)
file(WRITE ${OUT}/linux.trace "${linux_trace}")
file(WRITE ${OUT}/windows.trace "${windows_trace}")
if(NOT linux_status EQUAL windows_status)
  message(FATAL_ERROR "the Linux player exited with ${linux_status}, the Windows one with ${windows_status}:\n"
                      "${linux_errors}\n${windows_errors}")
endif()
if(linux_trace STREQUAL "")
  message(FATAL_ERROR "the Linux player printed no trace:\n${linux_errors}")
endif()
if(NOT linux_trace STREQUAL windows_trace)
  message(FATAL_ERROR "the traces differ: compare ${OUT}/linux.trace and ${OUT}/windows.trace\n${windows_errors}")
endif()
