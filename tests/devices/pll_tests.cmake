# Tests of the PLL device pages: calculators and table files (plain), the page models on the emulated kit.
include(GoogleTest)

foreach(unit pll_calculators pll_files pll_pages)
  add_executable(${unit}_test ${CMAKE_CURRENT_LIST_DIR}/${unit}_test.cpp)
  target_link_libraries(${unit}_test PRIVATE ts8840_devices_core ts8840_test_support GTest::gmock GTest::gtest_main
                        ts8840_warnings)
  add_dependencies(${unit}_test kitsim kitsim_firmware)
  gtest_discover_tests(${unit}_test DISCOVERY_TIMEOUT 60)
endforeach()

# The PLL pages in the window on a started sheet over the emulated kit (QtTest, offscreen).
add_executable(tst_pll_pages ${CMAKE_CURRENT_LIST_DIR}/tst_pll_pages.cpp)
set_target_properties(tst_pll_pages PROPERTIES AUTOMOC ON)
target_link_libraries(tst_pll_pages PRIVATE ts8840_devices_ui ts8840_shell_testing ts8840_test_support Qt6::Test
                      ts8840_warnings)
target_compile_definitions(tst_pll_pages PRIVATE TS8840_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
add_dependencies(tst_pll_pages kitsim kitsim_firmware)
add_test(NAME tst_pll_pages COMMAND tst_pll_pages)
set_tests_properties(tst_pll_pages PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
