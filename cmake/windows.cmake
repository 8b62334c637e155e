# What the Windows build adds (cmake/i686-w64-mingw32.cmake chooses it).
#
# Every program and DLL is linked -static: the C++ run-time, libgcc and the thread
# library are inside each module, so none needs a DLL beyond the system's.
add_link_options(-static)

# The modules' debug information (the package's symbols/) and the names of source files
# compiled into them carry no path of the build machine: the sources are named from the
# source tree's top (./camera/...), the build's own files from ./build/.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=./build)

# The Linux build beside this one: its player plays the package's sample report, and
# the Windows player's trace is compared with its own.
set(OMBRIX_LINUX_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH "the Linux build whose player the Windows one is compared with")

# The header-only libraries, each folder (or single header) linked alone into the build.
set(header_only_dir ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${header_only_dir})
foreach(folder stb CLI nlohmann glm tiny_gltf.h)
  if(EXISTS /usr/include/${folder} AND NOT EXISTS ${header_only_dir}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${header_only_dir}/${folder} SYMBOLIC)
  endif()
endforeach()
target_include_directories(ombrix_header_only SYSTEM INTERFACE ${header_only_dir})

if(OMBRIX_TESTS)
  # The test programs run under wine in a fresh prefix of their own: the wine.prefix
  # test prepares it before every other test and wine.stop removes it after the last.
  # Each program runs through the run script (CTest's emulator for this build).
  set(OMBRIX_WINE_STATE ${CMAKE_BINARY_DIR}/wine/prefix-path)
  string(REPLACE "/" "\\\\" windows_plugin_dir "Z:${OMBRIX_PLUGIN_DIR}")
  set(OMBRIX_WINE_PATH ${windows_plugin_dir})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine/run.sh.in ${CMAKE_BINARY_DIR}/wine/run.sh @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine/run.sh)
  set(OMBRIX_WINE_PREFIX_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/wine/prefix.sh)

  # One test per test program: discovering each case would start wine once per case.
  # Defined before the tests' folders call it, in place of GoogleTest's own. Every
  # program needs the prefix that the wine.prefix test prepares (tests/windows).
  macro(ombrix_windows_test_programs)
    function(gtest_discover_tests target)
      add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
      set_tests_properties(${target} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine)
    endfunction()
  endmacro()
endif()

# A version resource for a module of this build, from cmake/version.rc.in: what the
# file's properties show (the project's version, the product, what the module is).
# Called where the target is made, since the resource is built beside it.
function(ombrix_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(OMBRIX_RC_FILETYPE VFT_APP)
  else()
    set(OMBRIX_RC_FILETYPE VFT_DLL)
  endif()
  set(OMBRIX_RC_DESCRIPTION "${description}")
  set(OMBRIX_RC_NAME ${target})
  set(OMBRIX_RC_FILE "$<TARGET_FILE_NAME:${target}>")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc}.in @ONLY)
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.o)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${object}
    DEPENDS ${rc} ${PROJECT_SOURCE_DIR}/cmake/version.rc.in
    COMMENT "Version resource of ${target}"
    VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
endfunction()

# Installs a module of this build into DESTINATION of the package, as COMPONENT, lean:
# stripped, its debug information moved to symbols/<file>.debug, which the stripped
# file names (a debugger given symbols/ finds it there).
function(ombrix_install_module target destination component)
  install(FILES $<TARGET_FILE:${target}> DESTINATION ${destination} COMPONENT ${component})
  install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(OMBRIX_MODULE \"\${root}/${destination}/$<TARGET_FILE_NAME:${target}>\")
    set(OMBRIX_SYMBOLS \"\${root}/symbols\")
    set(OMBRIX_OBJCOPY \"${CMAKE_OBJCOPY}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/split_debug.cmake\")"
    COMPONENT ${component})
endfunction()
