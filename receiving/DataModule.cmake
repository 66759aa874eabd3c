# The program's data module udmIpHa: connection and gp.ini, base-code caches,
# arrival/sheet/line numbers, business checks, arrival log; and the
# connection-string editor it opens.

add_library(vln_receiving_dm STATIC
  udmIpHa.cpp udmIpHa.h udmIpHa_p.h
  udmIpHa_codes.cpp
  udmIpHa_lookup.cpp
  udmIpHa_lookups.cpp udmIpHa_lookups.h
  udmIpHa_numbers.cpp
  udmIpHa_checks.cpp
  udmIpHa_log.cpp
  uConnEdit.cpp uConnEdit.h)
target_link_libraries(vln_receiving_dm PUBLIC vln_common vln_platform vln_db Qt6::Widgets Qt6::Sql)

if(VLN_BUILD_TESTS)
  set(_dmt ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  vln_test(receiving_dm_tests
    SOURCES ${_dmt}/dm_settings_test.cpp
            ${_dmt}/dm_codes_test.cpp
            ${_dmt}/dm_numbers_test.cpp
            ${_dmt}/dm_checks_test.cpp
            ${_dmt}/dm_log_test.cpp
            ${_dmt}/dm_daylists_test.cpp
            ${_dmt}/DmFixture.h
    LIBS vln_receiving_dm vln_dbtest vln_market
    LABELS receiving db)
  add_dependencies(receiving_dm_tests vln_desk_helper)
  target_compile_definitions(receiving_dm_tests PRIVATE VLN_DESK_HELPER="$<TARGET_FILE:vln_desk_helper>")
endif()

# bench_receiving: arrival-number reservations per second, 1 and 8 desks, on
# SQLite and (with VLN_TEST_PG_CONN set) PostgreSQL. Not a test.
if(VLN_BUILD_BENCH)
  add_executable(bench_receiving bench/bench_reservations.cpp)
  target_link_libraries(bench_receiving PRIVATE vln_receiving_dm)
  set_target_properties(bench_receiving PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
