# Our own code builds with every warning as an error.
function(quelvo_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# One test program per folder of tests/ (or of tests/app/); its CTest label is the folder's own
# name (the area), so `ctest -L <area>` runs one area alone.
function(quelvo_add_test_area folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  get_filename_component(area ${folder} NAME)
  set(target quelvo_${area}_tests)
  add_executable(${target} ${sources})
  quelvo_strict_warnings(${target})
  target_link_libraries(${target} PRIVATE QuelvoTestPeers ${ARGN} GTest::gmock QuelvoTestMain)
  # Runs that measure ticks on real time (the whole program, live publishing with the real
  # encoders or through a throttled link, going live within the recorder's two seconds to start,
  # the media queue's 30 Hz schedule) run alone, as on an idle machine; so do the views that open
  # popovers, which grab the one test display's pointer, and copy through its one clipboard, and
  # the demo whose program is read back on every frame, the tests with an mDNS daemon of their
  # own, whose daemons share one runtime folder where no mount namespace can be made (a chroot),
  # and the scorekeeper browser, whose test site listens on the one port 443; everything else
  # runs side by side.
  set(alone
    NearbyCamerasTest.* NearbyCamerasViewTest.* ProgramEndToEndTest.* ReplayEngineTest.*
    PublisherNginxTest.* PublisherCongestion.* GoLiveEndToEndTest.* SerialQueue.ThirtyHertz*
    SerialQueue.LateWakeUp* OperatorMessageBarTest.* StatusInfoButtonTest.*
    OverlaySectionsTest.TheDiagnosticsPopover* ZorvantaQuelvoAppTest.TheEditors*
    ScorekeeperBrowserTest.*)
  list(JOIN alone ":" alone)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST TEST_FILTER "-${alone}"
    PROPERTIES LABELS ${area} TIMEOUT 300)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST TEST_FILTER "${alone}"
    PROPERTIES LABELS ${area} TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()
