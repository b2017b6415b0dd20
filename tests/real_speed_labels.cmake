# Read by ctest in each area's test folder: labels "real_speed" the end-to-end host tests of the link, the
# start-up, the register tables, the images and the scripts, which scripts/test-all.sh runs a second time
# with the emulated kit's wire model on and its virtual clock off. The start-up runs at real speed in
# host_against_strict_kit_test; the kit area's own tests shorten the boot-loader poll's pauses, which a kit
# at the line speed cannot answer within.
foreach(list IN ITEMS link_tests_TESTS register_table_test_TESTS console_commands_test_TESTS
                      image_tests_TESTS script_runner_test_TESTS script_run_test_TESTS script_examples_test_TESTS
                      app_tests_TESTS host_against_strict_kit_test_TESTS)
  foreach(test IN LISTS ${list})
    set_tests_properties("${test}" PROPERTIES LABELS real_speed)
  endforeach()
endforeach()
