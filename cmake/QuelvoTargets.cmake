# Our own code builds with every warning as an error.
function(quelvo_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Headers that most of our files include, parsed once per target rather than once per file.
set(QUELVO_COMMON_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <set> <string> <string_view> <thread> <utility> <vector>
  <cmath> <condition_variable> <coroutine> <deque> <future> <span> <sstream> <stdexcept>
  <fmt/format.h> <nlohmann/json.hpp>)
# Further headers after the common ones, for example the toolkit's: quelvo_precompile(TARGET HEADER...)
function(quelvo_precompile target)
  target_precompile_headers(${target} PRIVATE ${QUELVO_COMMON_HEADERS} ${ARGN})
endfunction()
# GCC 12 reports out-of-bounds copies inside std::string's own inlined copies in some files when
# the standard headers come precompiled, and not when they are parsed: the files named parse
# them. quelvo_parse_headers(FILE...)
function(quelvo_parse_headers)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Precompiled headers that several targets share, built once in a target that holds nothing
# else, with the flags that LIBRARY... give it. A target takes them with
# target_precompile_headers(TARGET REUSE_FROM NAME) and must define every macro those flags do
# (GCC refuses them otherwise). quelvo_add_shared_headers(NAME LIBRARY... HEADERS HEADER...)
function(quelvo_add_shared_headers name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp CONTENT "")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS})
  quelvo_precompile(${name} ${arg_HEADERS})
endfunction()

# A test target over LIBRARY... takes the views' headers when it tests views, else the others'.
function(quelvo_reuse_test_headers target)
  if(QuelvoViewProbe IN_LIST ARGN OR QuelvoComponents IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM QuelvoViewTestHeaders)
  else()
    target_precompile_headers(${target} REUSE_FROM QuelvoTestHeaders)
  endif()
endfunction()

# A file of tests/ that several test programs run over, built once as a library of its own
# rather than once in each; its folder's own program links it too.
# quelvo_add_test_library(NAME SOURCE LIBRARY...)
function(quelvo_add_test_library name source)
  add_library(${name} STATIC ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  quelvo_strict_warnings(${name})
  target_link_libraries(${name} PUBLIC QuelvoTestPeers ${ARGN} GTest::gmock)
  quelvo_reuse_test_headers(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUELVO_SHARED_TEST_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/${source})
endfunction()

# Discovers the tests of `target` that match `patterns` with the properties after them.
function(quelvo_discover_taking_turns target area patterns)
  list(JOIN patterns ":" filter)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST TEST_FILTER "${filter}"
    PROPERTIES LABELS ${area} TIMEOUT 300 ${ARGN})
endfunction()

# One test program per folder of tests/ (or of tests/app/); its CTest label is the folder's own
# name (the area; views_NAME under tests/app/views/), so `ctest -L <area>` runs one area alone.
function(quelvo_add_test_area folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  get_property(shared GLOBAL PROPERTY QUELVO_SHARED_TEST_SOURCES)
  if(shared)
    list(REMOVE_ITEM sources ${shared})
  endif()
  if(NOT sources)
    return()
  endif()
  get_filename_component(area ${folder} NAME)
  # The views' areas are named apart from the core's of the same name.
  if(folder MATCHES "^app/views/")
    set(area views_${area})
  endif()
  set(target quelvo_${area}_tests)
  add_executable(${target} ${sources})
  quelvo_strict_warnings(${target})
  target_link_libraries(${target} PRIVATE QuelvoTestPeers ${ARGN} GTest::gmock QuelvoTestMain)
  quelvo_reuse_test_headers(${target} ${ARGN})
  # Tests that share one thing of the machine take turns with each other, and run beside all the
  # rest:
  # - runs that measure ticks on real time (the whole program, live publishing with the real
  #   encoders or through a throttled link, going live within the recorder's two seconds to start,
  #   the media queue's 30 Hz schedule, a replay captured whole from the real engine's ring) hold
  #   five of ctest's slots each, in two lanes, so that the rest of the suite beside them keeps the
  #   machine below its size;
  # - the views that open popovers, which grab the pointer, copy through the clipboard or read the
  #   demo's program back on every frame, draw on a display of their own
  #   (scripts/with-test-session starts it);
  # - the tests with an mDNS daemon of their own, whose daemons share one runtime folder where no
  #   mount namespace can be made (a chroot);
  # - the scorekeeper browser, whose test site listens on the one port 443.
  # The tests that make their folders read-only do so in a user and mount namespace of their own
  # (tests/TestMain.cpp), beside everything else.
  set(publishing_lane PublisherNginxTest.* PublisherCongestion.*)
  set(program_lane ProgramEndToEndTest.* ReplayEngineTest.* ReplayPanelEngineTest.*
    GoLiveEndToEndTest.* SerialQueue.ThirtyHertz* SerialQueue.LateWakeUp*)
  set(grabbing OperatorMessageBarTest.* StatusInfoButtonTest.* OverlaySectionsTest.TheDiagnosticsPopover*
    ZorvantaQuelvoAppTest.TheEditors*)
  set(mdns NearbyCamerasTest.* NearbyCamerasViewTest.*)
  set(port_443 ScorekeeperBrowserTest.*)
  set(own_mount_namespace RecordingFolderFaultTest.* RecordingFolderRefusalTest.* ReadOnlyVolumeTest.*)
  set(taking_turns ${publishing_lane} ${program_lane} ${grabbing} ${mdns} ${port_443}
    ${own_mount_namespace})
  list(JOIN taking_turns ":" taking_turns)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST TEST_FILTER "-${taking_turns}"
    PROPERTIES LABELS ${area} TIMEOUT 300)
  quelvo_discover_taking_turns(${target} ${area} "${publishing_lane}"
    RESOURCE_LOCK real_time_publishing PROCESSORS 5)
  quelvo_discover_taking_turns(${target} ${area} "${program_lane}"
    RESOURCE_LOCK real_time_program PROCESSORS 5)
  quelvo_discover_taking_turns(${target} ${area} "${grabbing}"
    RESOURCE_LOCK display_of_its_own ENVIRONMENT QUELVO_TEST_DISPLAY_OF_ITS_OWN=1)
  quelvo_discover_taking_turns(${target} ${area} "${mdns}" RESOURCE_LOCK mdns_runtime)
  quelvo_discover_taking_turns(${target} ${area} "${port_443}" RESOURCE_LOCK port_443)
  quelvo_discover_taking_turns(${target} ${area} "${own_mount_namespace}"
    ENVIRONMENT QUELVO_TEST_MOUNT_NAMESPACE_OF_ITS_OWN=1)
endfunction()
