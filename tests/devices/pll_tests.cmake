# Tests of the PLL device pages: calculators and table files (plain), the page models on the emulated kit.
include(GoogleTest)

foreach(unit pll_calculators pll_files pll_pages)
  add_executable(${unit}_test ${CMAKE_CURRENT_LIST_DIR}/${unit}_test.cpp)
  target_link_libraries(${unit}_test PRIVATE ts8840_devices_core ts8840_test_support GTest::gmock GTest::gtest_main
                        ts8840_warnings)
  add_dependencies(${unit}_test kitsim kitsim_firmware)
  gtest_discover_tests(${unit}_test DISCOVERY_TIMEOUT 60)
endforeach()
