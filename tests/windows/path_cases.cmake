# File and scene names as authors write them, played by the Linux player and by the
# Windows one under wine, each row's outcome stated for both. On Windows '\' and '/'
# separate folders, C:\x, C:/x and \\server\share\x are absolute, letter case does not
# matter and names are Unicode; on Linux only '/' separates ('\' is a character of the
# name), only /x is absolute and names are bytes. Every row plays this scene, from a
# folder whose name holds a space, with the images beside it in images/:
#   sky heaven
#       Top = "TOP"
#   at start:
#       heaven: Load Bottom Image from "ACTION"
#   frames 1
# written where the scene's name (read with '/' for '\') puts it, and played from the
# fixture's folder. An expectation is the exit status, then texts the output holds, or
# with '!' does not hold, joined by '&&'. @ABS@ is the fixture's folder, @WABS@ the same
# as Windows names it (Z:\...). In an action's text '\\' is one backslash.
# -DLINUX_PLAYER=... -DLINUX_PLUGINS=... -DRUN=wine run script -DWINDOWS_PLAYER=...
#   -DWINDOWS_PLUGINS=... -DWINE_STATE=the prefix's state file -DIMAGES=examples/images -DOUT=fixture folder
cmake_minimum_required(VERSION 3.25)  # file(COPY_FILE), list(POP_FRONT)
set(rows [==[
case                         | options | scene as named             | TOP                                      | ACTION                      | Linux                                                                          | Windows
'/' everywhere               | -q      | my scenes/a.scene          | images/checker.png                       | images/dome.png             | 0 my scenes/a.scene: 1 call && !warning                                        | 0 my scenes/a.scene: 1 call && !warning
scene named with '\'         | -q      | my scenes\a.scene          | images/checker.png                       | images/dome.png             | 2 cannot read my scenes\a.scene                                                | 0 my scenes\a.scene: 1 call && !warning
setting named with '\'       | -q      | my scenes/a.scene          | images\checker.png                       | images/dome.png             | 2 (looked for 'my scenes/images\checker.png')                                  | 0 1 call && !warning
action's file with '\'       | -q      | my scenes/a.scene          | images/checker.png                       | images\\dome.png            | 0 (looked for 'my scenes/images\dome.png') (an image): there is no such file   | 0 1 call && !warning
action's file missing        | -q      | my scenes/a.scene          | images/checker.png                       | images/gone.png             | 0 (looked for 'my scenes/images/gone.png') (an image): there is no such file   | 0 (looked for 'my scenes/images/gone.png') (an image): there is no such file
setting's file missing       | -q      | my scenes\a.scene          | images/gone.png                          | images/dome.png             | 2 cannot read my scenes\a.scene                                                | 2 'images/gone.png' (looked for 'my scenes\images/gone.png')
drive letter and '/'         | -q      | my scenes/a.scene          | Z:@ABS@/my scenes/images/checker.png     | images/dome.png             | 2 (looked for 'my scenes/Z:@ABS@/my scenes/images/checker.png')                | 0 1 call && !warning
drive letter and '\'         | -q      | my scenes/a.scene          | @WABS@\my scenes\images\checker.png      | images/dome.png             | 2 (looked for 'my scenes/@WABS@\my scenes\images\checker.png')                 | 0 1 call && !warning
UNC name                     | -q      | my scenes/a.scene          | images/checker.png                       | \\\\ombrix\\share\\dome.png | 0 (looked for 'my scenes/\\ombrix\share\dome.png') (an image): there is no such file | 0 1 call && !warning
'/x': the root (Windows: the drive's) | -q | my scenes/a.scene     | @ABS@/my scenes/images/checker.png       | images/dome.png             | 0 1 call && !warning                                                           | 0 1 call && !warning
letter case                  | -q      | my scenes/a.scene          | IMAGES/Checker.PNG                       | images/dome.png             | 2 cannot read image file 'IMAGES/Checker.PNG'                                  | 0 1 call && !warning
images named in Unicode      | -q      | my scenes/a.scene          | images/Checker Grün.png                  | images/Текстура.png         | 0 1 call && !warning                                                           | 0 1 call && !warning
scene named in Unicode       | -q      | my scenes/szene grün.scene | images/checker.png                       | images/dome.png             | 0 my scenes/szene grün.scene: 1 call                                           | 0 my scenes/szene grün.scene: 1 call
Cyrillic scene with '\'      | -q      | my scenes\сцена.scene      | images/Checker Grün.png                  | images/dome.png             | 2 cannot read my scenes\сцена.scene                                            | 0 my scenes\сцена.scene: 1 call && !warning
Unicode in the JSON document | --json  | my scenes/szene grün.scene | images/Текстура.png                      | images/dome.png             | 0 "scene":"my scenes/szene grün.scene","frames":1                           | 0 "scene":"my scenes/szene grün.scene","frames":1
]==])

# The fixture: the images in "my scenes/images/", two of them under Unicode names, and
# the UNC share \\ombrix\share of the wine prefix on that folder (wine finds a UNC name
# in the prefix's dosdevices/unc/).
file(REMOVE_RECURSE "${OUT}")
set(images "${OUT}/my scenes/images")
file(MAKE_DIRECTORY "${images}")
file(COPY "${IMAGES}/checker.png" "${IMAGES}/dome.png" DESTINATION "${images}")
file(COPY_FILE "${IMAGES}/checker.png" "${images}/Checker Grün.png")
file(COPY_FILE "${IMAGES}/dome.png" "${images}/Текстура.png")
file(READ "${WINE_STATE}" prefix)
string(STRIP "${prefix}" prefix)
file(MAKE_DIRECTORY "${prefix}/dosdevices/unc/ombrix")
file(REMOVE "${prefix}/dosdevices/unc/ombrix/share")
file(CREATE_LINK "${images}" "${prefix}/dosdevices/unc/ombrix/share" SYMBOLIC)
string(REPLACE "/" "\\" windows_out "Z:${OUT}")

# Whether the output of a play meets an expectation; the reason in `problem` when not.
function(check expectation status output problem)
  string(REGEX MATCH "^([0-9]+) (.*)$" ignored "${expectation}")
  set(want ${CMAKE_MATCH_1})
  string(REPLACE " && " "\n" texts "${CMAKE_MATCH_2}")
  string(REPLACE "\n" ";" texts "${texts}")
  set(found "")
  if(NOT status STREQUAL want)
    string(APPEND found " exited with ${status}, not ${want};")
  endif()
  foreach(text ${texts})
    if(text MATCHES "^!(.*)$")
      string(FIND "${output}" "${CMAKE_MATCH_1}" at)
      if(NOT at EQUAL -1)
        string(APPEND found " says '${CMAKE_MATCH_1}';")
      endif()
    else()
      string(FIND "${output}" "${text}" at)
      if(at EQUAL -1)
        string(APPEND found " does not say '${text}';")
      endif()
    endif()
  endforeach()
  set(${problem} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")
set(count 0)
string(REPLACE "\n" ";" lines "${rows}")
list(POP_FRONT lines heading)
foreach(line ${lines})
  string(REPLACE "@WABS@" "${windows_out}" line "${line}")
  string(REPLACE "@ABS@" "${OUT}" line "${line}")
  string(REPLACE "|" ";" cells "${line}")
  set(row "")
  foreach(cell ${cells})
    string(STRIP "${cell}" cell)
    list(APPEND row "${cell}")
  endforeach()
  list(GET row 0 name)
  list(GET row 1 options)
  list(GET row 2 scene)
  list(GET row 3 top)
  list(GET row 4 action)
  list(GET row 5 linux)
  list(GET row 6 windows)
  string(REPLACE "\\" "/" on_disk "${scene}")
  file(WRITE "${OUT}/${on_disk}"
       "sky heaven\n    Top = \"${top}\"\nat start:\n    heaven: Load Bottom Image from \"${action}\"\nframes 1\n")
  execute_process(COMMAND ${LINUX_PLAYER} ${options} --plugins ${LINUX_PLUGINS} ${scene} WORKING_DIRECTORY "${OUT}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  check("${linux}" "${status}" "${out}${err}" problem)
  if(problem)
    string(APPEND failures "\n${name}: the Linux player${problem}\n${out}${err}")
  endif()
  # Wine reads the command line in the locale's character set.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${RUN} ${WINDOWS_PLAYER} ${options}
                          --plugins ${WINDOWS_PLUGINS} ${scene}
                  WORKING_DIRECTORY "${OUT}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  check("${windows}" "${status}" "${out}${err}" problem)
  if(problem)
    string(APPEND failures "\n${name}: the Windows player${problem}\n${out}${err}")
  endif()
  file(REMOVE "${OUT}/${on_disk}")
  math(EXPR count "${count} + 1")
endforeach()
file(REMOVE "${prefix}/dosdevices/unc/ombrix/share")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${count} names played alike on both systems, as each system reads them")
