# What the Windows build adds (cmake/i686-w64-mingw32.cmake chooses it).
#
# Every program and DLL is linked -static: the C++ run-time, libgcc and the thread
# library are inside each module, so none needs a DLL beyond the system's.
add_link_options(-static)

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
