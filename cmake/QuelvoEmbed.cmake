# Compiles a text file into a target, rebuilt whenever the file changes:
# quelvo_embed_text(TARGET FILE FUNCTION) defines `std::string_view quelvo::embedded::FUNCTION()`,
# which returns the file's bytes. Run as a script (cmake -P) it writes that source.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${input} bytes HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
  file(WRITE ${output}
    "// Generated at build time from ${input}: edit that file instead.\n"
    "#include <string_view>\n\n"
    "namespace {\nconst unsigned char bytes[] = {${bytes}};\n}  // namespace\n\n"
    "namespace quelvo::embedded {\n"
    "std::string_view ${function}();\n"
    "std::string_view ${function}() {\n"
    "    return {reinterpret_cast<const char*>(bytes), sizeof bytes};\n"
    "}\n"
    "}  // namespace quelvo::embedded\n")
  return()
endif()

set(QUELVO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(quelvo_embed_text target file function)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${function}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -Dinput=${file} -Doutput=${output} -Dfunction=${function}
      -P ${QUELVO_EMBED_SCRIPT}
    DEPENDS ${file} ${QUELVO_EMBED_SCRIPT}
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${output})
endfunction()
