# The compilers and linkers of this build run through tools/build/launcher.c, which loads
# tools/build/populate.c into them: on machines whose page faults are dear (virtual machines that
# page in software) they then take their fresh memory in bulk, for a good share less processor
# time. Both are compiled here, at configure time, so that a fresh clone has them before its
# first compile; where they cannot be built (not glibc), the build runs its commands as it always
# did. Nothing compiled changes: only how the compilers get their memory.
#   MIRETHORN_BUILD_COSTS=FILE cmake --build ...   one line a compile or link, see launcher.c;
#                                                  tools/build/build_costs.py FILE sums them
#   MIRETHORN_POPULATE=0 cmake --build ...         the commands without populate.so
option(MIRETHORN_BUILD_LAUNCHER "Run the compilers and linkers through tools/build/launcher.c" ON)
if(NOT MIRETHORN_BUILD_LAUNCHER OR CMAKE_CXX_COMPILER_LAUNCHER OR CMAKE_C_COMPILER_LAUNCHER
   OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

set(launcher_dir ${CMAKE_BINARY_DIR}/build-launcher)
set(launcher_sources ${CMAKE_SOURCE_DIR}/tools/build/launcher.c ${CMAKE_SOURCE_DIR}/tools/build/populate.c)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${launcher_sources})
file(MAKE_DIRECTORY ${launcher_dir})
execute_process(
    COMMAND ${CMAKE_C_COMPILER} -O2 -Wall -Wextra -Werror -shared -fPIC
            -o ${launcher_dir}/populate.so ${CMAKE_SOURCE_DIR}/tools/build/populate.c
    RESULT_VARIABLE populate_failed OUTPUT_QUIET ERROR_VARIABLE populate_errors)
execute_process(
    COMMAND ${CMAKE_C_COMPILER} -O2 -Wall -Wextra -Werror
            -DMIRETHORN_POPULATE_LIBRARY="${launcher_dir}/populate.so"
            -o ${launcher_dir}/launcher ${CMAKE_SOURCE_DIR}/tools/build/launcher.c
    RESULT_VARIABLE launcher_failed OUTPUT_QUIET ERROR_VARIABLE launcher_errors)
if(populate_failed OR launcher_failed)
  message(STATUS "The build launcher could not be built; commands run without it: "
                 "${populate_errors}${launcher_errors}")
  return()
endif()
# A launcher that cannot run a command (it would fail every compile) is not used.
execute_process(COMMAND ${launcher_dir}/launcher ${CMAKE_C_COMPILER} --version
                RESULT_VARIABLE launcher_broken OUTPUT_QUIET ERROR_QUIET)
if(launcher_broken)
  message(STATUS "The build launcher does not run the compiler; commands run without it")
  return()
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER ${launcher_dir}/launcher)
  set(CMAKE_${lang}_LINKER_LAUNCHER ${launcher_dir}/launcher)
endforeach()
