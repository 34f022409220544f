# QUELVO_SANITIZERS builds everything with the named sanitizers, for example "address,undefined"
# or "thread". Any report ends the run: nothing recovers and carries on.
set(QUELVO_SANITIZERS "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
if(QUELVO_SANITIZERS)
  add_compile_options(-fsanitize=${QUELVO_SANITIZERS} -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUELVO_SANITIZERS})
endif()
# Clang's check of called functions' types, part of "undefined", breaks its own code generation
# of coroutines ("Cannot represent a difference across sections", LLVM issue 49689).
if(QUELVO_SANITIZERS MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fno-sanitize=function)
endif()
# AddressSanitizer builds the whole tree at -O1, as its own guide advises: two fifths less compile
# time than -O2, and the suite runs as fast. (GCC 12 under ThreadSanitizer at -O1 warns falsely
# where it does not at -O2, and that build is small.)
if(QUELVO_SANITIZERS MATCHES "address")
  add_compile_options(-O1)
endif()

# Where GCC warns under a sanitizer about code that is sound, the warning goes for the files
# named alone (GCC's builds only: clang knows none of those warnings); each caller says why.
# quelvo_quiet_under_sanitizer(SANITIZER WARNING FILE...)
function(quelvo_quiet_under_sanitizer sanitizer warning)
  if(QUELVO_SANITIZERS MATCHES "${sanitizer}" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-${warning})
  endif()
endfunction()
