# Splits an installed module's debug information off (run by the install rules of
# ombrix_install_module): symbols/<file>.debug keeps it, the module is stripped and
# names that file in its .gnu_debuglink section.
# OMBRIX_MODULE=installed file  OMBRIX_SYMBOLS=folder of the debug files  OMBRIX_OBJCOPY=objcopy
get_filename_component(name "${OMBRIX_MODULE}" NAME)
set(debug "${OMBRIX_SYMBOLS}/${name}.debug")
file(MAKE_DIRECTORY "${OMBRIX_SYMBOLS}")
execute_process(COMMAND "${OMBRIX_OBJCOPY}" --only-keep-debug "${OMBRIX_MODULE}" "${debug}" RESULT_VARIABLE failed)
if(NOT failed)
  execute_process(COMMAND "${OMBRIX_OBJCOPY}" --strip-all "--add-gnu-debuglink=${debug}" "${OMBRIX_MODULE}"
                  RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "cannot split the debug information off ${OMBRIX_MODULE}")
endif()
message(STATUS "Stripped: ${OMBRIX_MODULE} (debug information in symbols/${name}.debug)")
