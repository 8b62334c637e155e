# Fails unless the command exits non-zero and its output says what it should.
# -DCOMMAND="program;args" -DEXPECTED=regular-expression
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(status EQUAL 0)
  message(FATAL_ERROR "exited with status 0:\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECTED}")
  message(FATAL_ERROR "status ${status}, but the output does not match '${EXPECTED}':\n${out}${err}")
endif()
