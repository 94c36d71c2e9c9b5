# The install folders (CMAKE_INSTALL_LIBDIR and the rest).
include(GNUInstallDirs)

# A folder that has no source yet still makes its library.
macro(zel_nonempty var)
  if(NOT ${var})
    set(${var} ${CMAKE_BINARY_DIR}/zel_empty.cpp)
    if(NOT EXISTS ${${var}})
      file(WRITE ${${var}} "")
    endif()
  endif()
endmacro()

# The libraries' kind. The programs as shipped link them statically; the
# test flavours (ZEL_SHARED_LIBS, set by scripts/build test and tsan) link
# them as shared libraries, so that each of the few hundred test programs
# holds only its own code and links in a moment. Nothing links a static
# library into a shared one, so every process-wide state has one copy.
if(ZEL_SHARED_LIBS)
  set(ZEL_LIBRARY_KIND SHARED)
  # An installed test-flavour program finds its libraries beside it.
  set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/zel")
else()
  set(ZEL_LIBRARY_KIND STATIC)
endif()

# zel_library(NAME [RECURSE] [DEPS target...])
# One library per source folder; every .cpp in the folder belongs to it
# (with RECURSE, also those of its facility folders).
function(zel_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  zel_nonempty(sources)
  add_library(zel_${name} ${ZEL_LIBRARY_KIND} ${sources})
  target_include_directories(zel_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zel_${name} PUBLIC ${ARG_DEPS})
  if(ZEL_SHARED_LIBS)
    install(TARGETS zel_${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zel)
  endif()
endfunction()

# zel_tests(DEPS target...)
# Every *Test.cpp in the folder is one GoogleTest program. The file name picks
# the CTest label: *IntegrationTest.cpp -> integration, *PeersTest.cpp -> peers,
# *DisplayTest.cpp -> display (a real X server, Xvfb), anything else -> unit.
# Other .cpp files in the folder are helpers linked into every program of the
# folder; each is compiled once, as the object library <folder>_<File stem>
# (tests/core/CoreFixture.cpp -> core_CoreFixture), which programs of other
# folders may link too.
function(zel_tests)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(helpers ${all})
  if(tests)
    list(REMOVE_ITEM helpers ${tests})
  endif()
  # tests/platform/kernel -> platform_kernel
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder ${folder})
  set(helper_targets)
  foreach(src ${helpers})
    get_filename_component(stem ${src} NAME_WE)
    add_library(${folder}_${stem} OBJECT ${src})
    target_link_libraries(${folder}_${stem} PUBLIC ${ARG_DEPS} zel_test_support GTest::gtest GTest::gmock)
    target_include_directories(${folder}_${stem} PUBLIC ${CMAKE_SOURCE_DIR}/tests)
    list(APPEND helper_targets ${folder}_${stem})
  endforeach()
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${folder}_${stem})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${helper_targets} ${ARG_DEPS} zel_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    if(stem MATCHES "IntegrationTest$")
      set(label integration)
    elseif(stem MATCHES "PeersTest$")
      set(label peers)
    elseif(stem MATCHES "DisplayTest$")
      set(label display)
    else()
      set(label unit)
    endif()
    # A test program named in ZEL_SLOW_TESTS (set by its folder) waits on
    # real time-outs of the protocol and gets longer.
    set(timeout 300)
    if(stem IN_LIST ZEL_SLOW_TESTS)
      set(timeout 900)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      PROPERTIES LABELS ${label} TIMEOUT ${timeout}
                 ENVIRONMENT "ZEL_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()

# zel_check_layers(layer...)
# The layers bottom first. Fails the configuration when a layer's library
# links to its own layer's or a higher layer's library: calls upward go
# through the seams' tables of operations (src/README.md), never through a link.
function(zel_check_layers)
  set(below)
  foreach(layer ${ARGN})
    if(TARGET zel_${layer})
      get_target_property(links zel_${layer} LINK_LIBRARIES)
      foreach(link ${links})
        if(link MATCHES "^zel_" AND NOT link IN_LIST below)
          message(FATAL_ERROR "zel_${layer} links ${link}, which is not below it")
        endif()
      endforeach()
    endif()
    list(APPEND below zel_${layer})
  endforeach()
endfunction()
