# Tests of the printing library.
set(_t ${CMAKE_CURRENT_SOURCE_DIR}/tests)

# Seeded days: sheets, lines, sale flags and recorder rows.
add_library(vln501_seed STATIC ${_t}/LedgerSeed.cpp ${_t}/LedgerSeed.h)
target_link_libraries(vln501_seed PUBLIC vln_db)

# The assignment and the data module's checks, in process, both backends.
vln_test(vln501_ledger_tests
  SOURCES ${_t}/ledger_test.cpp
  LIBS vln501_core vln501_seed vln_dbtest
  LABELS vln501 db)
