# The release an author installs: one zip that CPack (ZIP) makes from the install rules.
#   ./          the five deliverables, where the host expects to find them, and nothing
#               else a host would take for a plug-in
#   player/     ombrix-player.exe, the stand-in HSVC2.dll it needs, the example scenes
#               and images, the play report's scripts and style and its 3D view bundle
#   docs/       the pages of docs/ and a sample play report
#   symbols/    the debug information of every module (<file>.debug)
#   INSTALL.txt, LICENSE, SHA256SUMS (the sums of every other file)
# The deliverables come from a build of their own with the -win32 compilers, in
# deliverables/ of this build; the player and the stand-in from this build.
#   cmake --build build-windows --target package   writes build-windows/package/<name>.zip
# (its sample report needs the Linux build's player; windows.package_made makes it too).
# The build's own plugins/player/ holds what the package's player/ holds (unstripped),
# so that the player runs alike from either.
if(OMBRIX_MINGW_THREADS STREQUAL "win32")
  return()  # the deliverables' own build: their install rules are in cmake/plugin.cmake
endif()

set(OMBRIX_PACKAGE_NAME "ombrix-${PROJECT_VERSION}-windows-i686")
set(OMBRIX_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/package/${OMBRIX_PACKAGE_NAME}.zip)

# The deliverables, built with the -win32 compilers of the same version: no plug-in
# starts a thread, and with this thread model no winpthreads (its exception handler
# import and its TLS callback) is linked into them.
include(ExternalProject)
set(OMBRIX_DELIVERABLES_BUILD ${CMAKE_BINARY_DIR}/deliverables)
ExternalProject_Add(ombrix_deliverables
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${OMBRIX_DELIVERABLES_BUILD}
  LIST_SEPARATOR |
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32.cmake -DOMBRIX_MINGW_THREADS=win32
             -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DOMBRIX_TESTS=OFF -DOMBRIX_BENCHMARKS=OFF
             "-DOMBRIX_PARTS=framework|platform|node|images|primitive|water|camera|sky|materials"
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

if(TARGET ombrix-player)
  # The player takes its plug-ins from the folder above its own and HSVC2.dll from
  # beside itself, in the build as in the package.
  set(player_dir ${OMBRIX_PLUGIN_DIR}/player)
  set_target_properties(ombrix-player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${player_dir})
  set(chart ${OMBRIX_CHART_DIR})
  set(viewer ${PROJECT_SOURCE_DIR}/tools/player/report)
  set(report_assets ${chart}/uPlot.iife.min.js ${chart}/uPlot.min.css ${viewer}/viewer.js ${viewer}/viewer.css
                    ${viewer}/gltf_view.js ${OMBRIX_SCENE3D})
  set(copy_report_assets COMMAND ${CMAKE_COMMAND} -E copy_if_different ${report_assets} ${player_dir}/report)
  if(NOT EXISTS ${chart}/uPlot.iife.min.js)
    # The player plays without them; its reports, and the package, need npm ci first.
    message(WARNING "no chart library in ${chart}: run npm ci in ${PROJECT_SOURCE_DIR} before making the package")
    set(copy_report_assets "")
  endif()
  add_custom_target(ombrix_player_folder ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${player_dir}/report
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:hsvc2> ${player_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/examples ${player_dir}/examples
    ${copy_report_assets}
    DEPENDS hsvc2 ombrix_scene3d
    COMMENT "The player's folder: HSVC2.dll, the examples, the report's assets"
    VERBATIM)

  ombrix_install_module(ombrix-player player player)
  ombrix_install_module(hsvc2 player player)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION player/examples COMPONENT player
          PATTERN "*.py" EXCLUDE)  # how the images were made, not for an author
  install(FILES ${report_assets} DESTINATION player/report COMPONENT player)
  install(FILES ${PROJECT_SOURCE_DIR}/node_modules/uplot/LICENSE DESTINATION player/report RENAME uPlot.LICENSE
          COMPONENT player)
  install(FILES ${PROJECT_SOURCE_DIR}/node_modules/three/LICENSE DESTINATION player/report RENAME three.LICENSE
          COMPONENT player)

  # The pages, and a sample report of the showcase played by the Linux build's player
  # (the same play: the Windows trace matches it, windows.player_trace_matches_linux),
  # played from the examples' folder so that the page names the scene alone.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT docs)
  install(CODE "
    set(player \"${OMBRIX_LINUX_BUILD}/tools/player/ombrix-player\")
    if(NOT EXISTS \"\${player}\")
      message(FATAL_ERROR \"the sample report is played by the Linux build's player, which is not built: \"
                          \"build ${OMBRIX_LINUX_BUILD} first (./ombrix package does)\")
    endif()
    set(report \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/docs/showcase-report.html\")
    execute_process(COMMAND \"\${player}\" --quiet --plugins \"${OMBRIX_LINUX_BUILD}/plugins\" --report \"\${report}\"
                            showcase.scene
                    WORKING_DIRECTORY \"${PROJECT_SOURCE_DIR}/examples\"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"the sample report could not be played (status \${status}):\\n\${errors}\")
    endif()"
    COMPONENT docs)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/INSTALL.txt.in ${CMAKE_BINARY_DIR}/INSTALL.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/INSTALL.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT release)
# Installed last: the sums of every file before it.
install(CODE "
  set(OMBRIX_ROOT \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/sums.cmake\")"
  COMPONENT sums)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ombrix)
set(CPACK_PACKAGE_VENDOR "the Ombrix developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${OMBRIX_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The deliverables from their own build, the rest from this one, the sums last.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${OMBRIX_DELIVERABLES_BUILD};ombrix;plugins;/"
  "${CMAKE_BINARY_DIR};ombrix;player;/"
  "${CMAKE_BINARY_DIR};ombrix;docs;/"
  "${CMAKE_BINARY_DIR};ombrix;release;/"
  "${CMAKE_BINARY_DIR};ombrix;sums;/")
include(CPack)
