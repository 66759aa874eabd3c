# The sheet's plain code: records, loading, verification and save (no widgets).

add_library(vln_receiving_sheet STATIC
  SheetNumbers.cpp SheetNumbers.h
  SheetRecords.cpp SheetRecords.h
  SheetLoad.cpp SheetLoad.h
  SheetVerify.cpp SheetVerify.h
  SheetSave.cpp SheetSave.h
  SheetStamp.cpp SheetStamp.h)
target_link_libraries(vln_receiving_sheet PUBLIC vln_receiving_dm vln_common vln_db Qt6::Core)

if(VLN_BUILD_TESTS OR VLN_BUILD_BENCH)
  # vln_save_desk: a registration desk in a process of its own that loads,
  # changes and saves sheets as a clerk does (the multi-process tests and the
  # save probe under bench/save_probe run several of them).
  add_executable(vln_save_desk tests/save_desk.cpp tests/DeskSheet.h)
  target_link_libraries(vln_save_desk PRIVATE vln_receiving_sheet vln_dbfaults)
  set_target_properties(vln_save_desk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()

if(VLN_BUILD_TESTS)
  set(_sht ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  vln_test(receiving_sheet_tests
    SOURCES ${_sht}/sheet_records_test.cpp
            ${_sht}/sheet_verify_test.cpp
            ${_sht}/sheet_save_test.cpp
            ${_sht}/save_faults_test.cpp
            ${_sht}/SheetFixture.h
            ${_sht}/DeskSheet.h
    LIBS vln_receiving_sheet vln_dbtest
    LABELS receiving db)
  add_dependencies(receiving_sheet_tests vln_save_desk)
  target_compile_definitions(receiving_sheet_tests PRIVATE VLN_SAVE_DESK="$<TARGET_FILE:vln_save_desk>")
endif()

# Navigation and deletes of the registration form (plain code).
target_sources(vln_receiving_sheet PRIVATE
  SheetNavigation.cpp SheetNavigation.h
  SheetDelete.cpp SheetDelete.h
  LinePanelCheck.cpp LinePanelCheck.h
  SingleLineSave.cpp SingleLineSave.h)
if(VLN_BUILD_TESTS)
  vln_test(receiving_sheet_ops_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/sheet_ops_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/SheetFixture.h
    LIBS vln_receiving_sheet vln_dbtest
    LABELS receiving db)
endif()
