# Plays a scene with an unpacked player as an author would, naming no plug-in folder,
# and fails unless it exits 0 with every expect held and the trace shows the plug-ins'
# engine commands.
# -DRUN=wine run script -DPLAYER=player/ombrix-player.exe -DSCENE=...
execute_process(COMMAND ${RUN} ${PLAYER} ${SCENE} OUTPUT_VARIABLE trace ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the unpacked player exited with ${status}:\n${errors}")
endif()
if(NOT errors MATCHES "showcase.scene: ([0-9]+) calls, ([0-9]+) of ([0-9]+) expects held")
  message(FATAL_ERROR "no summary in the player's output:\n${errors}")
endif()
if(CMAKE_MATCH_1 EQUAL 0 OR CMAKE_MATCH_2 EQUAL 0 OR NOT CMAKE_MATCH_2 EQUAL CMAKE_MATCH_3)
  message(FATAL_ERROR "the summary says ${CMAKE_MATCH_0}")
endif()
if(NOT trace MATCHES "=> [A-Za-z]+Node ")
  message(FATAL_ERROR "the trace shows no engine command:\n${trace}")
endif()
message(STATUS "${CMAKE_MATCH_0}")
