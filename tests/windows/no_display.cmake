# The player under wine without a display, in a fresh prefix of its own without the null
# graphics driver (as a new user's wine is): it cannot make the host's window, and says
# what is missing and how to give wine the driver, with status 2 and, under --json, a
# document holding the error. The prefix is removed at the end.
# -DPLAYER=ombrix-player.exe -DSCENE=... -DOUT=folder for the prefix and the output
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
set(wine ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY WINEPREFIX=${OUT}/prefix WINEARCH=win32
    WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
# Through files: what wine starts on the side keeps the output open.
execute_process(COMMAND ${wine} wineboot -i OUTPUT_FILE ${OUT}/boot.out ERROR_FILE ${OUT}/boot.err
                RESULT_VARIABLE booted TIMEOUT 120)
if(booted)
  message(FATAL_ERROR "wine: cannot prepare a prefix in ${OUT}/prefix (${booted})")
endif()
execute_process(COMMAND ${wine} wine ${PLAYER} --json ${SCENE} OUTPUT_FILE ${OUT}/play.out ERROR_FILE ${OUT}/play.err
                RESULT_VARIABLE status TIMEOUT 120)
execute_process(COMMAND ${wine} wineserver -k OUTPUT_FILE ${OUT}/stop.out ERROR_FILE ${OUT}/stop.err)
execute_process(COMMAND ${wine} wineserver -w OUTPUT_FILE ${OUT}/stop.out ERROR_FILE ${OUT}/stop.err)
file(READ ${OUT}/play.out out)
file(READ ${OUT}/play.err err)
file(REMOVE_RECURSE "${OUT}/prefix")
set(problems "")
if(NOT status EQUAL 2)
  string(APPEND problems "\n  exited with ${status}, not 2")
endif()
set(said "ombrix-player: the host cannot create its window: there is no display to make it on")
set(driver "wine reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f")
foreach(text "${said}" "${driver}")
  string(FIND "${err}" "${text}" at)
  if(at EQUAL -1)
    string(APPEND problems "\n  the error output does not say \"${text}\"")
  endif()
endforeach()
if(NOT out MATCHES "^\\{\"scene\":[^\n]*\"errors\":\\[\\{[^\n]*\"message\":\"the host cannot create its window[^\n]*\"status\":2\\}")
  string(APPEND problems "\n  no JSON document with the error")
endif()
if(problems)
  message(FATAL_ERROR "${problems}\n-- out:\n${out}-- err:\n${err}")
endif()
message(STATUS "${err}")
