# The sheet's plain code: records, loading, verification and save (no widgets).

add_library(vln_receiving_sheet STATIC
  SheetNumbers.cpp SheetNumbers.h
  SheetRecords.cpp SheetRecords.h
  SheetLoad.cpp SheetLoad.h
  SheetVerify.cpp SheetVerify.h
  SheetSave.cpp SheetSave.h)
target_link_libraries(vln_receiving_sheet PUBLIC vln_receiving_dm vln_common vln_db Qt6::Core)

if(VLN_BUILD_TESTS)
  set(_sht ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  vln_test(receiving_sheet_tests
    SOURCES ${_sht}/sheet_records_test.cpp
            ${_sht}/sheet_verify_test.cpp
            ${_sht}/sheet_save_test.cpp
            ${_sht}/SheetFixture.h
    LIBS vln_receiving_sheet vln_dbtest
    LABELS receiving db)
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
