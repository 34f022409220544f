# Every library of the stack, found once so that each target only names what it links.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)

pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SIGCXX REQUIRED IMPORTED_TARGET sigc++-3.0)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(URIPARSER REQUIRED IMPORTED_TARGET liburiparser)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(CAPTURE REQUIRED IMPORTED_TARGET libv4l2 libudev libpulse)
pkg_check_modules(GRAPHICS REQUIRED IMPORTED_TARGET cairo pango pangocairo pangoft2 fontconfig pixman-1)
pkg_check_modules(MEDIA REQUIRED IMPORTED_TARGET
  x264 libavformat libavcodec libavutil libswresample libswscale)
pkg_check_modules(SRT REQUIRED IMPORTED_TARGET srt)
pkg_check_modules(AVAHI REQUIRED IMPORTED_TARGET avahi-client)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(GTKMM REQUIRED IMPORTED_TARGET gtkmm-4.0)
# GTK's own GL loader, to ask the display's GL what it is.
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

# The libraries loaded when a feature first needs them rather than at launch
# (platform/SharedLibrary): the first frame waits for no loader work on them. Each gives a target
# of its headers alone, Quelvo::<name>_HEADERS, and <name>_SONAME, the name the loader opens.
function(quelvo_loaded_on_use name module library)
  pkg_check_modules(${name} REQUIRED ${module})
  list(FILTER ${name}_LINK_LIBRARIES INCLUDE REGEX "/lib${library}\\.so$")
  if(NOT ${name}_LINK_LIBRARIES)
    message(FATAL_ERROR "${module} names no library ${library}")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${${name}_LINK_LIBRARIES}
    OUTPUT_VARIABLE dynamic_section COMMAND_ERROR_IS_FATAL ANY)
  if(NOT dynamic_section MATCHES "SONAME +([^\n]+)")
    message(FATAL_ERROR "${${name}_LINK_LIBRARIES} has no soname")
  endif()
  set(${name}_SONAME ${CMAKE_MATCH_1} PARENT_SCOPE)
  add_library(Quelvo::${name}_HEADERS INTERFACE IMPORTED GLOBAL)
  set_target_properties(Quelvo::${name}_HEADERS PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${name}_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${${name}_CFLAGS_OTHER}")
endfunction()
quelvo_loaded_on_use(FILTER_GRAPH libavfilter avfilter)
quelvo_loaded_on_use(JAVASCRIPT_CORE javascriptcoregtk-6.0 javascriptcoregtk-6.0)
quelvo_loaded_on_use(WEBKIT webkitgtk-6.0 webkitgtk-6.0)
# Tests and benchmarks that drive a web view themselves link the library.
pkg_check_modules(WEBKIT_LINKED REQUIRED IMPORTED_TARGET webkitgtk-6.0)

# libyuv ships no pkg-config file.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(Quelvo::libyuv UNKNOWN IMPORTED)
set_target_properties(Quelvo::libyuv PROPERTIES
  IMPORTED_LOCATION ${LIBYUV_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${LIBYUV_INCLUDE_DIR})

# Asio is used on its own, without Boost.
add_library(Quelvo::asio INTERFACE IMPORTED)
set_target_properties(Quelvo::asio PROPERTIES INTERFACE_COMPILE_DEFINITIONS ASIO_STANDALONE)
# Asio looks for clang's coroutines only in their experimental header, which libstdc++ does not
# have; the standard ones are there (the fuzz targets' build, scripts/fuzz).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set_property(TARGET Quelvo::asio APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ASIO_HAS_CO_AWAIT)
endif()
