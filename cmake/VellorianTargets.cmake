# Shared compile settings for every project target.
add_library(vellorian_options INTERFACE)
target_compile_options(vellorian_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(VELLORIAN_WERROR)
  target_compile_options(vellorian_options INTERFACE -Werror)
endif()
# A target with the property VELLORIAN_NO_SANITIZE (the build-time asset tools) is built without the
# sanitizers: it fills hundreds of millions of texels at every build and is not part of the game.
set(sanitized "$<NOT:$<BOOL:$<TARGET_PROPERTY:VELLORIAN_NO_SANITIZE>>>")
if(VELLORIAN_SANITIZE)
  target_compile_options(vellorian_options INTERFACE
    "$<${sanitized}:-fsanitize=address,undefined;-fno-omit-frame-pointer;-fno-sanitize-recover=undefined>")
  target_link_options(vellorian_options INTERFACE $<${sanitized}:-fsanitize=address,undefined>)
elseif(VELLORIAN_SANITIZE_THREAD)
  target_compile_options(vellorian_options INTERFACE "$<${sanitized}:-fsanitize=thread;-fno-omit-frame-pointer>")
  target_link_options(vellorian_options INTERFACE $<${sanitized}:-fsanitize=thread>)
endif()

if(VELLORIAN_FUZZ)
  target_compile_options(vellorian_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vellorian_options INTERFACE -fsanitize=address,undefined)
endif()

# vellorian_module(<name> SOURCES ... DEPS ...): one static library per module, headers under its folder,
# included as "<layer>/<module>/Header.hpp" from the project root.
function(vellorian_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  # Several people work in one tree: a source that is listed but not written yet is reported and
  # skipped, so that it cannot stop everyone else's configure (the link then says what is missing).
  set(present "")
  foreach(src ${M_SOURCES})
    if(IS_ABSOLUTE ${src} OR EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src} OR src MATCHES "^\\$<")
      list(APPEND present ${src})
    else()
      get_source_file_property(generated ${CMAKE_CURRENT_SOURCE_DIR}/${src} GENERATED)
      if(generated)
        list(APPEND present ${src})
      else()
        message(WARNING "${name}: source ${src} does not exist")
      endif()
    endif()
  endforeach()
  if(NOT present)
    message(WARNING "${name}: no sources yet; target skipped")
    return()
  endif()
  add_library(${name} STATIC ${present})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vellorian_options ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

# vellorian_test(<name> SOURCES ... DEPS ... [LABELS ...]): a GoogleTest executable registered with CTest.
function(vellorian_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vellorian_options ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES VELLORIAN_TEST_LABELS "${T_LABELS}")
  # The rendering tests never run under the sanitizers (the software GL driver is not built with
  # them): there the executable is not made by default nor registered, so no unbuilt placeholder
  # test stands in for it.
  if((VELLORIAN_SANITIZE OR VELLORIAN_SANITIZE_THREAD) AND "gl" IN_LIST T_LABELS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
  # Tests labelled "threads" start threads of their own: `threaded_tests` builds just them, for the
  # ThreadSanitizer build that needs nothing else.
  if("threads" IN_LIST T_LABELS AND TARGET threaded_tests)
    add_dependencies(threaded_tests ${name})
  endif()
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, in name order,
# except those listed first in ORDER (added first, in that order).
function(vellorian_add_subfolders)
  cmake_parse_arguments(S "" "" "ORDER" ${ARGN})
  foreach(d ${S_ORDER})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(d ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${d} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      list(FIND S_ORDER ${d} pos)
      if(pos EQUAL -1)
        add_subdirectory(${d})
      endif()
    endif()
  endforeach()
endfunction()
