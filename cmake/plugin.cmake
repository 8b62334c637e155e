# The exports of every deliverable: the host's entry points, then every stub of
# framework/stubs.def. The extras of a deliverable's own export table come on top.
function(ombrix_common_exports out)
  set(exports DllMain GetInfos GetRunObjectInfos GetRunObjectDataSize CreateRunObject
              HandleRunObject DestroyRunObject EditorDisplay)
  file(STRINGS ${PROJECT_SOURCE_DIR}/framework/stubs.def stub_lines REGEX "^OMBRIX_STUB\\(")
  foreach(line ${stub_lines})
    string(REGEX REPLACE "^OMBRIX_STUB\\([A-Z_]+, ([A-Za-z]+),.*$" "\\1" stub "${line}")
    list(APPEND exports ${stub})
  endforeach()
  set(${out} ${exports} PARENT_SCOPE)
endfunction()

# What each deliverable is, as its file properties name it: the object an author places.
set(OMBRIX_OBJECT_ombrix_materials "material cache")
set(OMBRIX_OBJECT_ombrix_camera "camera")
set(OMBRIX_OBJECT_ombrix_primitive "primitive shape")
set(OMBRIX_OBJECT_ombrix_water "water surface")
set(OMBRIX_OBJECT_ombrix_sky "sky")

# ombrix_add_plugin(NAME CORE target [ENUM_ELTS] [SET_EDIT_SIZE] [OWN_EDITOR_DISPLAY] SOURCES ...)
#
# A deliverable: a shared library named NAME.so (NAME.dll on Windows, no lib prefix) in build/plugins/,
# built from its core library (tables, layouts and routines, which tests link
# directly), the SOURCES that define plugin(), and the framework's exports. Only the
# host's entry points are exported; the libraries it uses are found beside it.
function(ombrix_add_plugin name)
  cmake_parse_arguments(P "ENUM_ELTS;SET_EDIT_SIZE;OWN_EDITOR_DISPLAY" "CORE" "SOURCES;LIBRARIES" ${ARGN})
  set(fw ${PROJECT_SOURCE_DIR}/framework)
  set(sources ${P_SOURCES} ${fw}/exports.cpp ${fw}/stubs.cpp)
  ombrix_common_exports(exports)
  if(P_ENUM_ELTS)
    list(APPEND sources ${fw}/enum_elts.cpp)
    list(APPEND exports EnumElts)
  endif()
  if(P_SET_EDIT_SIZE)
    list(APPEND exports SetEditSize)
  endif()

  add_library(${name} SHARED ${sources})
  target_link_libraries(${name} PRIVATE ${P_CORE} ombrix_framework ${P_LIBRARIES})
  if(P_SET_EDIT_SIZE)
    target_compile_definitions(${name} PRIVATE OMBRIX_SET_EDIT_SIZE)
  endif()
  if(P_OWN_EDITOR_DISPLAY)
    target_compile_definitions(${name} PRIVATE OMBRIX_OWN_EDITOR_DISPLAY)
  endif()

  if(WIN32)
    set_target_properties(${name} PROPERTIES
      PREFIX ""
      RUNTIME_OUTPUT_DIRECTORY ${OMBRIX_PLUGIN_DIR}
      LIBRARY_OUTPUT_DIRECTORY ${OMBRIX_PLUGIN_DIR})
    ombrix_windows_exports(${name} ${exports})
    if(DEFINED OMBRIX_OBJECT_${name})
      ombrix_version_resource(${name} "Ombrix ${OMBRIX_OBJECT_${name}} object")
      # The package's top folder, where the host looks for its extensions.
      ombrix_install_module(${name} . plugins)
    endif()
    return()
  endif()

  list(JOIN exports ";\n    " export_list)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  file(WRITE ${script} "{\n  global:\n    ${export_list};\n  local: *;\n};\n")
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${OMBRIX_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "\$ORIGIN"
    BUILD_RPATH_USE_ORIGIN ON
    INSTALL_RPATH "\$ORIGIN"
    LINK_DEPENDS ${script})
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${script}" "LINKER:--enable-new-dtags")
  if(NOT OMBRIX_SANITIZE)
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# A deliverable's core: everything but its exports, compiled with hidden visibility
# so that only the exports leave the shared library.
function(ombrix_add_core name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC ombrix_framework)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A DLL exporting exactly these names, from a generated module definition: plain
# names, nothing else. DllMain is the DLL's entry point, which the system calls, and
# is not exported. The exports are stdcall (GetInfos@4 inside): the linker binds
# each plain name to its decorated symbol.
function(ombrix_windows_exports target)
  set(exports ${ARGN})
  list(REMOVE_ITEM exports DllMain)
  list(JOIN exports "\n  " export_list)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  file(WRITE ${def} "EXPORTS\n  ${export_list}\n")
  target_sources(${target} PRIVATE ${def})
  target_link_options(${target} PRIVATE -static "LINKER:--enable-stdcall-fixup" "LINKER:--no-undefined")
endfunction()
