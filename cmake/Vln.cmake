# Shared build helpers.

# vln_headers(<target> <folder>...) : what the target and everything linking it
# may include of the source tree: the headers of the folders named, as
# "<folder>/<file>.h". Each target gets an include root of its own in the build
# tree holding a link to each folder and nothing else, so a file that includes
# a header of a layer above its own (or of a library it does not link) fails to
# build. The layers: platform and db at the bottom, common on them, the
# libraries and the program's data module on common, the program's sheet code on
# its data module, its forms on the sheet code.
function(vln_headers target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "vln_headers(${target}): no folder ${folder}")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} PUBLIC ${root})
  else()
    target_include_directories(${target} PRIVATE ${root})
  endif()
endfunction()

# vln_forms(<target>) : the target's windows describe their fixed layouts in
# Qt Designer files (<module>.ui beside the module), compiled by uic into
# ui_<module>.h. A window class that inherits its Ui class includes that header
# in its own header, so whatever includes the window's header gets the
# generated headers of the target too.
function(vln_forms target)
  set_target_properties(${target} PROPERTIES AUTOUIC ON AUTOUIC_OPTIONS "--no-autoconnection")
  get_target_property(dir ${target} BINARY_DIR)
  target_include_directories(${target} INTERFACE ${dir}/${target}_autogen/include)
endfunction()

# vln_top(<target>...) : tests, benchmarks and test tools stand above every
# layer: they may include any header of the source tree.
function(vln_top)
  foreach(t ${ARGN})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR})
  endforeach()
endfunction()

# vln_deliverable(<target> [VERSION a.b.c[.d]] [OUTPUT_DIR dir]) : a file that ships beside the program.
# Shared objects get no "lib" prefix; every deliverable carries its version text in
# the section ".vln_version", which GetFileVersionText reads without loading the file.
function(vln_deliverable target)
  cmake_parse_arguments(ARG "" "VERSION;OUTPUT_DIR" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${VLN_OUTPUT_DIR})
  endif()
  if(NOT ARG_VERSION)
    set(ARG_VERSION ${PROJECT_VERSION})
  endif()
  string(REPLACE "." ";" _parts "${ARG_VERSION}")
  list(LENGTH _parts _n)
  while(_n LESS 3)
    list(APPEND _parts 0)
    list(LENGTH _parts _n)
  endwhile()
  list(GET _parts 0 VLN_V_MAJOR)
  list(GET _parts 1 VLN_V_MINOR)
  list(GET _parts 2 VLN_V_RELEASE)
  # A fourth number fixes the build number of this deliverable; otherwise the
  # project-wide VLN_BUILD_NUMBER applies.
  list(LENGTH _parts _n)
  if(_n GREATER 3)
    list(GET _parts 3 VLN_V_BUILD)
  else()
    set(VLN_V_BUILD ${VLN_BUILD_NUMBER})
  endif()
  set(_src ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.c)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.c.in ${_src} @ONLY)
  target_sources(${target} PRIVATE ${_src})
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR})
endfunction()

# vln_test(<name> SOURCES <file>... LIBS <lib>... [LABELS <label>...] [ON_DISPLAY])
#   A GoogleTest program built from the sources and run by CTest. Widgets run
#   offscreen; every test program gets one QApplication (platform/testing/
#   vln_test_main.cpp). ON_DISPLAY: a program with its own main that needs the
#   display of the test run (Xvfb with a window manager), skipped (77) without one.
# vln_test(<name> COMMAND <program> [<arg>...] [LABELS <label>...] [ENVIRONMENT <var=value>...]
#          [PASS_REGULAR_EXPRESSION <re>] [TIMEOUT <seconds>])
#   A program of the build (a host without an application, a checker, a script)
#   run with its arguments.
function(vln_test name)
  if(NOT VLN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "ON_DISPLAY" "PASS_REGULAR_EXPRESSION;TIMEOUT"
                        "SOURCES;LIBS;LABELS;COMMAND;ENVIRONMENT" ${ARGN})
  set(env "VLN_BIN_DIR=${VLN_OUTPUT_DIR}" "VLN_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${ARG_ENVIRONMENT})
  if(ARG_COMMAND)
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(NOT ARG_ON_DISPLAY)
      target_link_libraries(${name} PRIVATE vln_testmain)
      list(PREPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    target_link_libraries(${name} PRIVATE GTest::gtest)
    vln_top(${name})
    # Each test program in a folder of its own: it is the "host program folder"
    # (gp.ini, libraries beside it), which no other test program may share.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${name})
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_ON_DISPLAY)
      set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "${ARG_LABELS}")
  if(ARG_PASS_REGULAR_EXPRESSION)
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${ARG_PASS_REGULAR_EXPRESSION}")
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# vln_unloadable(<target>...) : compiles the targets without unique symbols
# (-fno-gnu-unique), so that dlclose really unloads a library built from them.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-gnu-unique VLN_HAS_NO_GNU_UNIQUE)
function(vln_unloadable)
  if(VLN_HAS_NO_GNU_UNIQUE)
    foreach(t ${ARGN})
      target_compile_options(${t} PRIVATE -fno-gnu-unique)
    endforeach()
  endif()
endfunction()

# vln_library(<target> MAP <version script> [UNLOADABLE <static library>...]) :
# a shared object loaded with dlopen. It exports only what its version script
# names, leaves no symbol unresolved, is relinked when the script changes, and
# is unloaded by dlclose: it and the static libraries it is built from are
# compiled without unique symbols.
function(vln_library target)
  cmake_parse_arguments(ARG "" "MAP" "UNLOADABLE" ${ARGN})
  target_link_options(${target} PRIVATE -Wl,--version-script=${ARG_MAP} -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${ARG_MAP})
  vln_unloadable(${target} ${ARG_UNLOADABLE})
endfunction()
