# QUELVO_DEBUG_INFO=lines keeps line tables only (-g1): enough for a sanitizer's or a crash's
# stack with files, lines and inlined frames, and the code built is the same as with full
# debug information, at well under its compile time. For builds that are run, not debugged.
set(QUELVO_DEBUG_INFO full CACHE STRING "Debug information: full, or lines (line tables only)")
set_property(CACHE QUELVO_DEBUG_INFO PROPERTY STRINGS full lines)
if(QUELVO_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(NOT QUELVO_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "QUELVO_DEBUG_INFO is full or lines, not \"${QUELVO_DEBUG_INFO}\"")
endif()

# lld links our large test programs in a fraction of the default linker's time; where it is
# missing (scripts/bootstrap installs it) the default linker does the same job.
find_program(QUELVO_LLD ld.lld)
if(QUELVO_LLD)
  add_link_options(-fuse-ld=lld)
endif()
