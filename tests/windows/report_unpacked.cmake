# Writes a scene's play report with an unpacked player, naming no folder of its assets,
# and fails unless the page holds the 3D panel: frames kept in 3D, and the 3D view
# bundle the player read from its own folder.
# -DRUN=wine run script -DPLAYER=player/ombrix-player.exe -DSCENE=... -DREPORT=page.html
file(REMOVE "${REPORT}")
execute_process(COMMAND ${RUN} ${PLAYER} --quiet --report ${REPORT} ${SCENE} ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the unpacked player exited with ${status}:\n${errors}")
endif()
file(READ "${REPORT}" page)
if(NOT page MATCHES "<script type=\"application/json\" id=\"gltf-data\" data-frames=\"([0-9]+)\">" OR CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "the report has no frame in 3D")
endif()
set(frames ${CMAKE_MATCH_1})
set(open "<script type=\"text/plain\" id=\"scene3d-bundle\">")
string(FIND "${page}" "${open}" from)
if(from LESS 0)
  message(FATAL_ERROR "the report has no 3D view bundle")
endif()
string(LENGTH "${open}" skip)
math(EXPR from "${from} + ${skip}")
string(SUBSTRING "${page}" ${from} -1 rest)
string(FIND "${rest}" "</script>" length)
string(SUBSTRING "${rest}" 0 ${length} bundle)
# three.js with its loader and controls: several hundred KiB.
if(length LESS 100000 OR NOT bundle MATCHES "OmbrixScene3D")
  message(FATAL_ERROR "the report's 3D view bundle is ${length} bytes, without the view")
endif()
message(STATUS "the report keeps ${frames} frames in 3D and a bundle of ${length} bytes")
