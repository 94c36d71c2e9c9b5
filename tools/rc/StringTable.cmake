# zel_string_table(TARGET)
# Compiles every resources/strings/*.txt into one sorted table and adds it to
# TARGET. A new file in that folder is picked up at the next build.
function(zel_string_table target)
  if(NOT TARGET zel_rc)
    add_executable(zel_rc ${CMAKE_SOURCE_DIR}/tools/rc/StringTableCompiler.cpp)
  endif()
  file(GLOB tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/strings/*.txt)
  list(SORT tables)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/StringTable.generated.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND zel_rc ${out} ${tables}
    DEPENDS zel_rc ${tables}
    COMMENT "Compiling the string table"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
