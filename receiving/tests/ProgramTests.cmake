# Tests of the program's windows, start-up and library binding.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(_t ${CMAKE_CURRENT_SOURCE_DIR}/tests)

# The binding test runs from a folder of its own: the libraries are looked for
# beside the running program, and the test places its stand-ins there.
vln_test(receiving_binding_tests SOURCES ${_t}/calldll_test.cpp LIBS vln_receiving_ui LABELS receiving)
add_dependencies(receiving_binding_tests vln_stubs stub_dialogs)
target_compile_definitions(receiving_binding_tests PRIVATE VLN_STUB_DIR="${VLN_STUB_DIR}")

vln_test(receiving_ui_tests
  SOURCES ${_t}/UiTestSupport.cpp ${_t}/UiTestSupport.h
          ${_t}/jpeg_test.cpp ${_t}/selectkind_test.cpp ${_t}/frmipha_test.cpp ${_t}/startup_test.cpp
  LIBS vln_receiving_ui vln_dbtest Qt6::Test
  LABELS receiving)
# The start-up tests also run the built program.
add_dependencies(receiving_ui_tests velanIPHA)

# The main job typed on the registration form: header, grid, F5, reload, F1.
vln_test(receiving_mainjob_tests
  SOURCES ${_t}/mainjob_test.cpp ${_t}/DmFixture.h
  LIBS vln_receiving_ui vln_dbtest Qt6::Test
  LABELS receiving db)

# The currency edit, driven by keystrokes.
vln_test(receiving_cedit_tests SOURCES ${_t}/cedit_test.cpp LIBS vln_receiving_ui Qt6::Test LABELS receiving)

# Stacking under a real X server with a window manager: run by scripts/test.sh
# on Xvfb with openbox (label x11); skipped (77) without a display.
add_executable(receiving_x11_tests ${_t}/x11_stacking_test.cpp ${_t}/UiTestSupport.cpp ${_t}/UiTestSupport.h)
target_link_libraries(receiving_x11_tests PRIVATE vln_receiving_ui vln_dbtest Qt6::Test GTest::gtest)
set_target_properties(receiving_x11_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/receiving_x11_tests)
add_test(NAME receiving_x11_tests COMMAND receiving_x11_tests)
set_tests_properties(receiving_x11_tests PROPERTIES
  ENVIRONMENT "VLN_BIN_DIR=${VLN_OUTPUT_DIR};VLN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  SKIP_RETURN_CODE 77 LABELS "receiving;x11")

# The lookup dialogs on a seeded database, both backends.
vln_test(receiving_lookup_tests
  SOURCES ${_t}/lookups_test.cpp ${_t}/DmFixture.h
  LIBS vln_receiving_ui vln_dbtest Qt6::Test
  LABELS receiving db)

# The form's commands around the sheet: navigation, deletes, library calls,
# number repair and the sheet lookups, on both backends.
vln_test(receiving_frmops_tests
  SOURCES ${_t}/frmops_test.cpp ${_t}/SheetFixture.h
  LIBS vln_receiving_ui vln_dbtest Qt6::Test
  LABELS receiving db)
add_dependencies(receiving_frmops_tests vln_stubs stub_dialogs)
target_compile_definitions(receiving_frmops_tests PRIVATE VLN_STUB_DIR="${VLN_STUB_DIR}")

# A newcomer's first day on the demo database: the program's start-up, its
# forms and the libraries it loads (copied beside the test program), both
# backends (SQLite: the built-in database created on the first start).
vln_test(receiving_firstday_tests
  SOURCES ${_t}/firstday_test.cpp ${_t}/UiTestSupport.cpp ${_t}/UiTestSupport.h
  LIBS vln_receiving_ui vln_dbtest Qt6::Test
  LABELS receiving db)
add_dependencies(receiving_firstday_tests VLN501 KW70RT QELIMGS VLN550 VLN008)
