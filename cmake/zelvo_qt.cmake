# Test executables of the Qt folders: every .cpp under tests/<folder> but
# those under on_x/, with a main that runs on Qt's offscreen platform (no
# window ever reaches a screen and nothing waits for a person).
function(zelvo_qt_tests name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/on_x/")
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/qt/qt_test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Widgets GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 600 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

# The tests of what only a real display shows (windows drawn by the X server,
# mapped and exposed by a window manager): the .cpp under tests/<folder>/on_x,
# run as two ctest tests on a virtual X display of their own
# (scripts/with_x.sh), once managed by openbox and once by no window manager.
# They are skipped when Xvfb is missing. They may send real key strokes
# (tests/support/qt/x_keys.h).
function(zelvo_qt_x_tests name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/on_x/*.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/qt/qt_test_main.cpp)
  target_compile_definitions(${name} PRIVATE ZELVO_TESTS_ON_X=1)
  target_link_libraries(${name} PRIVATE ${ARGN} x_keys_support Qt6::Widgets GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  foreach(wm openbox none)
    add_test(NAME ${name}.window_manager_${wm}
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with_x.sh ${wm} $<TARGET_FILE:${name}>)
    set_tests_properties(${name}.window_manager_${wm} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  endforeach()
endfunction()
