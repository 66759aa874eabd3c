# The program velanIPHA: main block, market choice, registration form, library
# binding. The windows live in a static library so that the tests link them.

if(NOT TARGET vln_receiving_dm OR NOT TARGET vln_receiving_sheet)
  message(STATUS "velanIPHA: data module not there yet; program not built")
  return()
endif()

# JPEG pictures through libjpeg.
add_library(vln_jpeg STATIC JpegImage.cpp JpegImage.h)
target_link_libraries(vln_jpeg PUBLIC Qt6::Gui JPEG::JPEG)

# The market-choice logo is drawn and JPEG-encoded at build time.
add_executable(MakeLogo logo/MakeLogo.cpp)
target_link_libraries(MakeLogo PRIVATE vln_jpeg Qt6::Gui)
set_target_properties(MakeLogo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set(VLN_LOGO_JPG ${CMAKE_CURRENT_BINARY_DIR}/MarketChoiceLogo.jpg)
set(VLN_LOGO_CPP ${CMAKE_CURRENT_BINARY_DIR}/MarketChoiceLogo.cpp)
add_custom_command(OUTPUT ${VLN_LOGO_JPG} ${VLN_LOGO_CPP}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:MakeLogo> ${VLN_LOGO_JPG} ${VLN_LOGO_CPP}
  DEPENDS MakeLogo
  COMMENT "Drawing the market-choice logo")

add_library(vln_receiving_ui STATIC
  ProgramStart.cpp ProgramStart.h
  uIpHa000.cpp uIpHa000.h
  uIpHa001.cpp uIpHa001.h uIpHa001_sheet.cpp uIpHa001_grid.cpp
  uIpHa001_ops.cpp uIpHa001_panel.cpp
  EntryGrid.cpp EntryGrid.h
  calldll.cpp calldll.h
  CEdit.cpp CEdit.h
  NumberEdit.cpp NumberEdit.h
  LookupDialog.cpp LookupDialog.h
  uIpHa002.cpp uIpHa002.h
  uIpHa003.cpp uIpHa003.h
  uIpHa004.cpp uIpHa004.h
  uIpHa005.cpp uIpHa005.h
  uIpHa006.cpp uIpHa006.h
  uIpHa008.cpp uIpHa008.h
  uIpHa009.cpp uIpHa009.h
  uIpHa010.cpp uIpHa010.h
  ${VLN_LOGO_CPP})
target_link_libraries(vln_receiving_ui PUBLIC vln_receiving_sheet vln_receiving_dm vln_common vln_platform vln_jpeg Qt6::Widgets Qt6::Sql)

add_executable(velanIPHA main.cpp)
target_link_libraries(velanIPHA PRIVATE vln_receiving_ui)
vln_deliverable(velanIPHA VERSION ${PROJECT_VERSION})

if(VLN_BUILD_TESTS)
  add_subdirectory(tests/stubs)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/ProgramTests.cmake)
endif()
