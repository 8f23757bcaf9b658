# Test executables of the Qt folders: every .cpp under tests/<folder>, with a
# main that runs on Qt's offscreen platform (no window ever reaches a screen
# and nothing waits for a person).
function(zelvo_qt_tests name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/qt/qt_test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Widgets GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 600 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
