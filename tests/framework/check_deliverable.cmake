# Fails unless a deliverable is what a host on this machine loads: a 32-bit i386
# shared object exporting exactly the listed names, needing exactly the listed
# platform stand-ins and finding them beside itself.
# -DNM=... -DREADELF=... -DLIBRARY=... -DEXPECTED="a;b" -DSTAND_INS="libhsvc2.so;..."
include(${CMAKE_CURRENT_LIST_DIR}/../platform/check_exports.cmake)

execute_process(COMMAND ${READELF} -h -d ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} failed on ${LIBRARY}")
endif()
if(NOT listing MATCHES "Class:[ \t]+ELF32" OR NOT listing MATCHES "Machine:[ \t]+Intel 80386")
  message(FATAL_ERROR "${LIBRARY} is not a 32-bit i386 object")
endif()
string(REGEX MATCHALL "Shared library: \\[lib(hsvc2|user32)\\.so\\]" needed "${listing}")
string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" needed "${needed}")
list(SORT needed)
set(expected_stand_ins ${STAND_INS})
list(SORT expected_stand_ins)
if(NOT "${needed}" STREQUAL "${expected_stand_ins}")
  message(FATAL_ERROR "${LIBRARY} needs the stand-ins [${needed}], expected [${expected_stand_ins}]")
endif()
if(needed AND NOT listing MATCHES "\\(RUNPATH\\)[^\n]*\\[\\$ORIGIN\\]")
  message(FATAL_ERROR "${LIBRARY} does not find its stand-ins beside itself (RUNPATH $ORIGIN)")
endif()
