# Our own code builds with every warning as an error.
function(quelvo_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# One test program per folder of tests/; its CTest label is the folder's name (the area),
# so `ctest -L <area>` runs one area alone.
function(quelvo_add_test_area area)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target quelvo_${area}_tests)
  add_executable(${target} ${sources})
  quelvo_strict_warnings(${target})
  target_link_libraries(${target} PRIVATE QuelvoTestPeers ${ARGN} GTest::gmock GTest::gtest_main)
  # The whole program's runs measure ticks on real time, as on an idle machine: they run alone.
  set(serial FALSE)
  if(area STREQUAL "program")
    set(serial TRUE)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${area} TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()
