# zel_resources(TARGET)
# Compiles resources/strings/*.txt and resources/*.rc (with the id ledger
# resources/ids.h and the pictures under resources/art) into the tables of
# TARGET. A new file in those folders is picked up at the next build.
function(zel_resources target)
  if(NOT TARGET zel_rc)
    add_executable(zel_rc ${CMAKE_SOURCE_DIR}/tools/rc/ResourceCompiler.cpp ${CMAKE_SOURCE_DIR}/tools/rc/RcScript.cpp)
  endif()
  file(GLOB tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/strings/*.txt)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.rc)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.h ${CMAKE_SOURCE_DIR}/resources/art/*)
  list(SORT tables)
  list(SORT scripts)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/Resources.generated.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND zel_rc ${out} ${tables} ${scripts}
    DEPENDS zel_rc ${tables} ${scripts} ${inputs}
    COMMENT "Compiling the resources"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
