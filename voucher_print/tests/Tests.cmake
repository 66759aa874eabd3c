# Tests of the printing library.
set(_t ${CMAKE_CURRENT_SOURCE_DIR}/tests)

# The assignment and the data module's checks, in process, both backends.
vln_test(vln501_ledger_tests
  SOURCES ${_t}/ledger_test.cpp
  LIBS vln501_core vln501_seed vln_dbtest vln_market
  LABELS vln501 db)

# The library through dlopen from the test program's folder: the window driven
# offscreen, its boxes, the recorder check with a KW70RT stand-in.
find_package(Qt6 REQUIRED COMPONENTS Test)
vln_test(vln501_library_tests
  SOURCES ${_t}/library_test.cpp
  LIBS vln_common vln_receiving_forms vln501_seed vln_dbtest Qt6::Test ${CMAKE_DL_LIBS}
  LABELS vln501 db)
add_dependencies(vln501_library_tests VLN501 vln_stubs)
target_compile_definitions(vln501_library_tests PRIVATE VLN_STUB_DIR="${VLN_STUB_DIR}")

# Two-desk test: desks in separate processes number the same market at once.
add_executable(vln501_assign_worker ${_t}/assign_worker.cpp)
target_link_libraries(vln501_assign_worker PRIVATE vln501_core)
vln_top(vln501_assign_worker)
set_target_properties(vln501_assign_worker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/vln501_concurrency_tests)
vln_test(vln501_concurrency_tests
  SOURCES ${_t}/concurrency_test.cpp
  LIBS vln501_seed vln_dbtest
  LABELS vln501 db)
add_dependencies(vln501_concurrency_tests vln501_assign_worker)
target_compile_definitions(vln501_concurrency_tests PRIVATE VLN501_WORKER="$<TARGET_FILE:vln501_assign_worker>")

# Voucher query, groups and layout, in process, both backends.
vln_test(vln501_voucher_tests
  SOURCES ${_t}/voucher_test.cpp
  LIBS vln501_core vln501_seed vln_dbtest vln_market
  LABELS vln501 db)
