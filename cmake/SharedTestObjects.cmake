# The code of the tests and of the tools that play the game for them (the targets of tests/,
# tools/screenshot and tools/bench, all with MIRETHORN_TEST_CODE) is compiled alike in both
# builds: without the sanitizers, with the same options. The sanitizers' build therefore links
# the objects the normal build compiled, with its own instrumented game library, instead of
# compiling them again (near half of its processor time went to those compiles). What differs
# between the builds' programs is compiled by each for itself (mirethorn_build_facts), and the
# tests ask at run time whether they run under the sanitizers (tests/support/sanitized_build.h).
#
# The normal build lists each such target's objects in test-objects/<target>.txt, with its
# compilers in test-objects/compilers.txt. A sanitizers' build configured with
# MIRETHORN_TEST_OBJECTS_FROM=<that build's folder> (setup.sh does so) links those objects,
# where the compilers are the same; it builds them first in their own folder (nothing to do
# when that build is up to date), so that a changed test reaches both builds. Without the
# option, or with other compilers, it compiles them itself.
#
# Included twice by the top CMakeLists.txt: first with no targets made, where it decides whether
# this build links the other's objects (MIRETHORN_TEST_OBJECTS_SHARED: the tests then make no
# precompiled header), and again at the end, where it lists or takes the objects.

set(mirethorn_compilers "${CMAKE_C_COMPILER} ${CMAKE_C_COMPILER_VERSION}; ")
string(APPEND mirethorn_compilers "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_VERSION}\n")
set(from ${MIRETHORN_TEST_OBJECTS_FROM}/test-objects)
if(NOT DEFINED MIRETHORN_TEST_OBJECTS_SHARED)
  set(MIRETHORN_TEST_OBJECTS_SHARED OFF)
  if(MIRETHORN_SANITIZE AND MIRETHORN_TEST_OBJECTS_FROM)
    set(their_compilers "")
    if(EXISTS ${from}/compilers.txt)
      file(READ ${from}/compilers.txt their_compilers)
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from}/compilers.txt)
    if(their_compilers STREQUAL mirethorn_compilers)
      set(MIRETHORN_TEST_OBJECTS_SHARED ON)
    else()
      message(STATUS "The tests' code is compiled here: ${MIRETHORN_TEST_OBJECTS_FROM} has no "
                     "objects of these compilers (${mirethorn_compilers})")
    endif()
  endif()
  return()
endif()

set(mirethorn_shared_dirs ${CMAKE_SOURCE_DIR}/tools/screenshot ${CMAKE_SOURCE_DIR}/tools/bench)
if(MIRETHORN_TESTS)
  list(APPEND mirethorn_shared_dirs ${CMAKE_SOURCE_DIR}/tests)
endif()
set(mirethorn_shared_targets "")
foreach(dir ${mirethorn_shared_dirs})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(test_code ${target} MIRETHORN_TEST_CODE)
    if(test_code AND type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|MODULE_LIBRARY)$")
      list(APPEND mirethorn_shared_targets ${target})
    endif()
  endforeach()
endforeach()

if(NOT MIRETHORN_SANITIZE)
  foreach(target ${mirethorn_shared_targets})
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-objects/${target}.txt
         CONTENT "$<JOIN:$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,[.]o$>,\n>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-objects/compilers.txt
       CONTENT "${mirethorn_compilers}")
elseif(MIRETHORN_TEST_OBJECTS_SHARED)
  set(shared "")
  set(objects_of_all "")
  foreach(target ${mirethorn_shared_targets})
    set(list ${from}/${target}.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
    if(EXISTS ${list})
      file(STRINGS ${list} objects)
      set_source_files_properties(${objects} TARGET_DIRECTORY ${target}
                                  PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
      # Linked as its sources would have been: the C preloads by the C compiler.
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "[.](cpp|cc|cxx)$")
      set(language C)
      if(sources)
        set(language CXX)
      endif()
      set_property(TARGET ${target} PROPERTY SOURCES ${objects})
      set_property(TARGET ${target} PROPERTY LINKER_LANGUAGE ${language})
      list(APPEND shared ${target})
      list(APPEND objects_of_all ${objects})
    endif()
  endforeach()
  if(shared)
    add_custom_target(mirethorn_test_objects
        COMMAND ${CMAKE_COMMAND} --build ${MIRETHORN_TEST_OBJECTS_FROM} --target ${shared}
        BYPRODUCTS ${objects_of_all}
        COMMENT "The tests' and tools' code, compiled in ${MIRETHORN_TEST_OBJECTS_FROM}"
        VERBATIM)
    foreach(target ${shared})
      add_dependencies(${target} mirethorn_test_objects)
    endforeach()
  endif()
endif()
