# QUELVO_SANITIZERS builds everything with the named sanitizers, for example "address,undefined"
# or "thread". Any report ends the run: nothing recovers and carries on.
set(QUELVO_SANITIZERS "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
if(QUELVO_SANITIZERS)
  add_compile_options(-fsanitize=${QUELVO_SANITIZERS} -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUELVO_SANITIZERS})
endif()
