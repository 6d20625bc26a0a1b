# Build helpers shared by every part of the tree.

# The files an installation copies into a platform root: pairs of a built file and the Windows
# directory it goes to. Test roots link them in from the manifest written at generation time.
set_property(GLOBAL PROPERTY VELMAR_INSTALLED_FILES "")
set(VELMAR_INSTALL_MANIFEST "${CMAKE_BINARY_DIR}/installed-files.txt")

function(velmar_install_file target windows_directory)
  set_property(GLOBAL APPEND PROPERTY VELMAR_INSTALLED_FILES
               "$<TARGET_FILE:${target}>\t${windows_directory}")
endfunction()

function(velmar_write_install_manifest)
  get_property(entries GLOBAL PROPERTY VELMAR_INSTALLED_FILES)
  list(JOIN entries "\n" content)
  file(GENERATE OUTPUT "${VELMAR_INSTALL_MANIFEST}" CONTENT "${content}\n")
endfunction()

# A GoogleTest program whose tests each run in their own process on a fresh platform root. Its
# sources reach the headers of the tree from the source root ("pcl/pcl.h"). DEPENDS names the
# modules and fixtures it loads at run time; the word DRIVER_SET stands for every module of the
# installed driver set. DEFINITIONS are its sources' compile definitions.
# Each test carries the CTest label "unit", or "end-to-end" with END_TO_END: a program whose tests
# run one of the user's commands (`./velmar print`, `install`, `dump`, `registry`, `settings`,
# `dialog`, `sheet`, `properties`, `bench`) over a platform root as a user does, as its tools/
# program or through the command's code in-process.
# SHARED_SUITES names GoogleTest suites whose tests check several things of one job that the
# suite makes once (SetUpTestSuite): each runs as one CTest test named after the suite, its tests
# in one process on one root.
#   velmar_add_test(NAME SOURCES files... [LIBRARIES libs...] [DEPENDS targets...]
#                   [DEFINITIONS defs...] [END_TO_END] [SHARED_SUITES suites...])
function(velmar_add_test name)
  cmake_parse_arguments(ARG "END_TO_END" "" "SOURCES;LIBRARIES;DEPENDS;DEFINITIONS;SHARED_SUITES"
                        ${ARGN})
  if(NOT ARG_SOURCES OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmar_add_test(${name}): name the sources after SOURCES")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VELMAR_TEST_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE velmar-test-main velmar-platform GTest::gtest
                        ${ARG_LIBRARIES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
  velmar_add_run_time_dependencies(${name} ${ARG_DEPENDS})
  if(VELMAR_FUZZ)
    # The libraries and modules the program links and loads keep their coverage.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(ARG_END_TO_END)
    set(label end-to-end)
  else()
    set(label unit)
  endif()
  set(filter "")
  if(ARG_SHARED_SUITES)
    set(patterns "")
    foreach(suite ${ARG_SHARED_SUITES})
      add_test(NAME ${suite} COMMAND ${name} --gtest_filter=${suite}.*)
      set_tests_properties(${suite} PROPERTIES TIMEOUT 300 LABELS ${label})
      list(APPEND patterns "${suite}.*")
    endforeach()
    list(JOIN patterns ":" patterns)
    set(filter TEST_FILTER "-${patterns}")
  endif()
  # The listing of a program's tests waits for a busy machine's start of an instrumented program.
  # A parameterised test is named in CTest as in the program, by its name generator's name, never
  # with its printed parameter after it: CTest keeps a test's cost under its name up to the first
  # space, so a name with the parameter after it never finds its cost again.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       ${filter}
                       PROPERTIES TIMEOUT 300 LABELS ${label})
endfunction()

# Makes TARGET depend on the targets named, DRIVER_SET standing for the driver set's modules; those
# are known only once every folder is read, so that dependency is added by velmar_finish().
function(velmar_add_run_time_dependencies target)
  set(targets ${ARGN})
  if("DRIVER_SET" IN_LIST targets)
    list(REMOVE_ITEM targets DRIVER_SET)
    set_property(GLOBAL APPEND PROPERTY VELMAR_NEEDING_DRIVER_SET ${target})
  endif()
  if(targets)
    add_dependencies(${target} ${targets})
  endif()
endfunction()

# A libFuzzer target of the instrumented build (VELMAR_FUZZ; nothing otherwise): its input function
# with the fuzz main's fresh platform root, and its seed corpus in fuzz/corpus/NAME beside it.
# Like a test, it reaches the headers of the tree from the source root; DEPENDS names the modules and
# fixtures it loads at run time (DRIVER_SET: every module of the driver set).
#   velmar_add_fuzzer(NAME SOURCES... [LIBRARIES libs...] [DEPENDS targets...])
set_property(GLOBAL PROPERTY VELMAR_FUZZERS "")
set(VELMAR_FUZZER_MANIFEST "${CMAKE_BINARY_DIR}/fuzzers.txt")
function(velmar_add_fuzzer name)
  if(NOT VELMAR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBRARIES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE velmar-fuzz-main velmar-platform GTest::gtest
                        ${ARG_LIBRARIES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  velmar_add_run_time_dependencies(${name} ${ARG_DEPENDS})
  add_dependencies(velmar-fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY VELMAR_FUZZ_PROGRAMS ${name})
  set_property(GLOBAL APPEND PROPERTY VELMAR_FUZZERS
               "${name}\t$<TARGET_FILE:${name}>\t${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name}")
endfunction()

# The list of fuzz targets that `./velmar fuzz` runs: "name<TAB>program<TAB>seed corpus".
function(velmar_write_fuzzer_manifest)
  get_property(entries GLOBAL PROPERTY VELMAR_FUZZERS)
  list(JOIN entries "\n" content)
  file(GENERATE OUTPUT "${VELMAR_FUZZER_MANIFEST}" CONTENT "${content}\n")
endfunction()

# The Windows directory of the printer drivers, where the driver set's modules are installed.
set(VELMAR_DRIVER_DIRECTORY "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3")

# A module: an ELF shared object named as its Windows file (NAME.DLL) that exports only what its
# description names. RESOURCES compiles its resource script (see velmar_add_resources, whose
# INCLUDE and DEPENDS it passes on as RESOURCE_INCLUDE and RESOURCE_DEPENDS). INSTALL names the
# Windows directory an installation copies it to (DRIVERS: the printer drivers' directory).
# DRIVER_SET makes it a module of the installed driver set: installed in the drivers' directory and
# built before every test that DEPENDS on DRIVER_SET.
#   velmar_add_module(NAME SOURCES files... [RESOURCES file.rc] [RESOURCE_INCLUDE dirs...]
#                     [RESOURCE_DEPENDS files...] [INSTALL directory] [DRIVER_SET])
function(velmar_add_module name)
  cmake_parse_arguments(ARG "DRIVER_SET" "RESOURCES;INSTALL"
                        "SOURCES;RESOURCE_INCLUDE;RESOURCE_DEPENDS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".DLL" CXX_VISIBILITY_PRESET hidden
                                           C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE velmar-platform)
  if(ARG_RESOURCES)
    velmar_add_resources(${name} ${ARG_RESOURCES} INCLUDE ${ARG_RESOURCE_INCLUDE}
                         DEPENDS ${ARG_RESOURCE_DEPENDS})
  endif()
  if(ARG_DRIVER_SET)
    set_property(GLOBAL APPEND PROPERTY VELMAR_DRIVER_SET_MODULES ${name})
    if(NOT ARG_INSTALL)
      set(ARG_INSTALL DRIVERS)
    endif()
  endif()
  if(ARG_INSTALL STREQUAL "DRIVERS")
    set(ARG_INSTALL "${VELMAR_DRIVER_DIRECTORY}")
  endif()
  if(ARG_INSTALL)
    velmar_install_file(${name} "${ARG_INSTALL}")
  endif()
endfunction()

# The code of modules that differ only in their resources or their file name: an object library
# compiled once, as a module's code is (hidden visibility), whose objects each of them takes in
# SOURCES as $<TARGET_OBJECTS:NAME>, linking what the code links itself. LIBRARIES are what its
# code is compiled and linked against.
#   velmar_add_module_code(NAME SOURCES files... [LIBRARIES libs...])
function(velmar_add_module_code name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PUBLIC velmar-platform ${ARG_LIBRARIES})
endfunction()

# A program of the set (NAME.EXE), started through CreateProcessW: the platform's program main
# parses its command line and calls its wmain or wWinMain.
#   velmar_add_program(NAME SOURCES...)
function(velmar_add_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES SUFFIX ".EXE")
  target_link_libraries(${name} PRIVATE velmar-program velmar-platform)
endfunction()

# Compiles a resource script with windres into the standard 32-bit .res format and embeds it in
# the target's ".rsrc" section, where the loader finds it. The templates' class names get back the
# case the script (or a script of DEPENDS it includes) writes them in, which windres turns into
# capitals. The script sees the platform headers, its own directory and the INCLUDE directories
# (generated images, for instance); DEPENDS names generated files it uses. With SYMBOL the
# resources go into read-only data between the hidden symbols NAME and NAME_end instead: the
# resources of a system module that the platform library carries besides its own.
#   velmar_add_resources(TARGET FILE.rc [INCLUDE dirs...] [DEPENDS files...] [SYMBOL name])
find_program(VELMAR_WINDRES x86_64-w64-mingw32-windres REQUIRED)
function(velmar_add_resources target rc_file)
  cmake_parse_arguments(ARG "" "SYMBOL" "INCLUDE;DEPENDS" ${ARGN})
  get_filename_component(rc_path ${rc_file} ABSOLUTE)
  get_filename_component(rc_dir ${rc_path} DIRECTORY)
  get_filename_component(rc_name ${rc_file} NAME_WE)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}-${rc_name}.res)
  set(embed ${CMAKE_CURRENT_BINARY_DIR}/${target}-${rc_name}-resources.cpp)
  set(includes -I${PROJECT_SOURCE_DIR}/platform/include -I${rc_dir})
  foreach(directory ${ARG_INCLUDE})
    list(APPEND includes -I${directory})
  endforeach()
  # The scripts it includes that the build writes, whose class names count too.
  set(included_scripts ${ARG_DEPENDS})
  list(FILTER included_scripts INCLUDE REGEX "\\.rc$")
  # Scripts are UTF-8; cpp writes the headers the script includes into a depfile.
  add_custom_command(
    OUTPUT ${res}
    COMMAND ${VELMAR_WINDRES} --preprocessor=cpp -DRC_INVOKED ${includes} -c 65001
            --preprocessor-arg=-MD --preprocessor-arg=-MF${res}.d
            --preprocessor-arg=-MT${res} -O res -i ${rc_path} -o ${res}
    COMMAND velmar-resource-class-names ${res} ${rc_path} ${included_scripts}
    DEPENDS ${rc_path} ${ARG_DEPENDS} velmar-resource-class-names
    DEPFILE ${res}.d
    COMMENT "Compiling resources ${rc_file}"
    VERBATIM)
  if(ARG_SYMBOL)
    string(CONCAT content
           "// Generated: the resources ${rc_file} gives, between ${ARG_SYMBOL} and its end.\n"
           "__asm__(\".pushsection .rodata.${ARG_SYMBOL},\\\"a\\\"\\n\"\n"
           "        \".balign 4\\n\"\n"
           "        \".globl ${ARG_SYMBOL}\\n.hidden ${ARG_SYMBOL}\\n${ARG_SYMBOL}:\\n\"\n"
           "        \".incbin \\\"${res}\\\"\\n\"\n"
           "        \".globl ${ARG_SYMBOL}_end\\n.hidden ${ARG_SYMBOL}_end\\n\"\n"
           "        \"${ARG_SYMBOL}_end:\\n\"\n"
           "        \".popsection\\n\");\n")
  else()
    string(CONCAT content
           "// Generated: the resources of ${target}, in the section the loader reads.\n"
           "__asm__(\".pushsection .rsrc,\\\"a\\\"\\n\"\n"
           "        \".balign 4\\n\"\n"
           "        \".incbin \\\"${res}\\\"\\n\"\n"
           "        \".popsection\\n\");\n")
  endif()
  file(GENERATE OUTPUT ${embed} CONTENT "${content}")
  # The target may be another directory's (the platform library takes its resources from a
  # folder below it): the .res is made by a target of this directory that it depends on.
  add_custom_target(${target}-${rc_name}-res DEPENDS ${res})
  add_dependencies(${target} ${target}-${rc_name}-res)
  set_source_files_properties(${embed} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${res})
  target_sources(${target} PRIVATE ${embed})
endfunction()

# Images the image generator draws at build time into a folder of this directory's build, with a
# stamp a resource script depends on: velmar_draw_images(VARIABLE FOLDER MODE COMMENT) sets
# VARIABLE to the folder and VARIABLE_STAMP to the stamp.
function(velmar_draw_images variable folder mode comment)
  set(directory ${CMAKE_CURRENT_BINARY_DIR}/${folder})
  add_custom_command(
    OUTPUT ${directory}/drawn
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
    COMMAND velmar-images ${mode} ${directory}
    COMMAND ${CMAKE_COMMAND} -E touch ${directory}/drawn
    DEPENDS velmar-images
    COMMENT "${comment}"
    VERBATIM)
  set(${variable} ${directory} PARENT_SCOPE)
  set(${variable}_STAMP ${directory}/drawn PARENT_SCOPE)
endfunction()

# Precompiled headers for the instrumented build (VELMAR_SANITIZE), which continuous integration
# compiles whole and afresh: most of a file's compile time goes to the standard headers nearly
# every file includes, and a test's to GoogleTest's besides. They are precompiled once for all the
# libraries, once for the modules (hidden visibility) and once for the test programs, and every
# file of those targets starts from them. The optimised build compiles every file alone, so that a
# missing include still shows. A build through ccache goes without: its cache would miss on every
# file compiled with them.
set(VELMAR_PRECOMPILED_HEADERS <algorithm> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <optional> <string> <string_view> <unordered_map> <vector>)
function(velmar_precompile_headers)
  if(NOT VELMAR_SANITIZE OR CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    return()
  endif()
  get_property(tests GLOBAL PROPERTY VELMAR_TEST_PROGRAMS)
  velmar_targets_below(${PROJECT_SOURCE_DIR} targets)
  file(WRITE ${CMAKE_BINARY_DIR}/precompiled-headers.cpp "// The precompiled headers' own file.\n")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(inlines_hidden ${target} VISIBILITY_INLINES_HIDDEN)
    if(target IN_LIST tests)
      set(kind test)
    elseif(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    elseif(visibility STREQUAL "hidden" AND inlines_hidden)
      set(kind module)
    elseif(NOT visibility AND NOT inlines_hidden)
      set(kind library)
    else()
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    if(NOT TARGET velmar-headers-${kind})
      # The headers' own target, compiled with the flags of the targets that use them.
      add_library(velmar-headers-${kind} OBJECT ${CMAKE_BINARY_DIR}/precompiled-headers.cpp)
      if(kind STREQUAL "test")
        set_target_properties(velmar-headers-${kind} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(velmar-headers-${kind} PRIVATE -fPIE)
        if(VELMAR_FUZZ)
          target_compile_options(velmar-headers-${kind} PRIVATE -fno-sanitize=fuzzer-no-link)
        endif()
        target_link_libraries(velmar-headers-${kind} PRIVATE GTest::gtest)
        target_precompile_headers(velmar-headers-${kind} PRIVATE ${VELMAR_PRECOMPILED_HEADERS}
                                  <gtest/gtest.h>)
      else()
        if(kind STREQUAL "module")
          set_target_properties(velmar-headers-${kind} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                VISIBILITY_INLINES_HIDDEN ON)
        endif()
        target_precompile_headers(velmar-headers-${kind} PRIVATE ${VELMAR_PRECOMPILED_HEADERS})
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM velmar-headers-${kind})
  endforeach()
endfunction()

# The targets defined in DIRECTORY and the directories below it.
function(velmar_targets_below directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    velmar_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Fails the configuration when building TARGET would build a test program: what it links and
# what it depends on, all the way down.
#   velmar_check_builds_no_test(TARGET)
function(velmar_check_builds_no_test target)
  get_property(tests GLOBAL PROPERTY VELMAR_TEST_PROGRAMS)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current IN_LIST tests)
      message(FATAL_ERROR "building ${target} would build the test program ${current}")
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(dependencies ${current} MANUALLY_ADDED_DEPENDENCIES)
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "UTILITY")
      get_target_property(libraries ${current} LINK_LIBRARIES)
      list(APPEND dependencies ${libraries})
    endif()
    foreach(dependency ${dependencies})
      if(dependency AND TARGET ${dependency})
        list(APPEND pending ${dependency})
      endif()
    endforeach()
  endwhile()
endfunction()

# Fails the configuration when the libraries of the tree link each other in a circle: a library
# may use only what lies below it.
function(velmar_check_no_library_cycles)
  velmar_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(libraries "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY)$")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  set(done "")
  foreach(library ${libraries})
    velmar_visit_library(${library} "" "${libraries}" done)
  endforeach()
endfunction()

# Depth-first walk for velmar_check_no_library_cycles: PATH is the chain of libraries that led here,
# DONE_VARIABLE the list of those already checked whole.
function(velmar_visit_library library path libraries done_variable)
  if(library IN_LIST ${done_variable})
    return()
  endif()
  if(library IN_LIST path)
    list(APPEND path ${library})
    list(JOIN path " -> " chain)
    message(FATAL_ERROR "the libraries link each other in a circle: ${chain}")
  endif()
  list(APPEND path ${library})
  get_target_property(type ${library} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${library} LINK_LIBRARIES)
  endif()
  get_target_property(interface_links ${library} INTERFACE_LINK_LIBRARIES)
  foreach(link ${links} ${interface_links})
    if(link AND link IN_LIST libraries)
      velmar_visit_library(${link} "${path}" "${libraries}" ${done_variable})
    endif()
  endforeach()
  list(APPEND ${done_variable} ${library})
  set(${done_variable} ${${done_variable}} PARENT_SCOPE)
endfunction()

# Fails the configuration when one source file is compiled the same way into two targets: code
# that more than one program or module uses is a library of its own (test support a test library
# of a folder's testing/), compiled once. A fixture module built in variants from one file, each
# with compile definitions of its own (target_compile_definitions), compiles it differently each
# time, which is not a repeat; a test program or a fuzz target (VELMAR_TEST_PROGRAMS,
# VELMAR_FUZZ_PROGRAMS) has no variants: a file it compiles is compiled by no other target,
# whatever the definitions. Targets in DIRECTORY and below count (the tree's when none is given);
# generated files and the objects of an object library ($<TARGET_OBJECTS:...>) are not sources.
#   velmar_check_sources_compiled_once([DIRECTORY])
function(velmar_check_sources_compiled_once)
  set(directory ${PROJECT_SOURCE_DIR})
  if(ARGC GREATER 0)
    set(directory ${ARGV0})
  endif()
  velmar_targets_below(${directory} targets)
  get_property(programs GLOBAL PROPERTY VELMAR_TEST_PROGRAMS)
  get_property(fuzzers GLOBAL PROPERTY VELMAR_FUZZ_PROGRAMS)
  list(APPEND programs ${fuzzers})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$")
      continue()
    endif()
    set(test_program OFF)
    if(target IN_LIST programs)
      set(test_program ON)
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_directory ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_directory})
      string(FIND "${path}" "${CMAKE_BINARY_DIR}/" generated)
      if(generated EQUAL 0)
        continue()
      endif()
      get_target_property(definitions ${target} COMPILE_DEFINITIONS)
      string(MAKE_C_IDENTIFIER "${path}|${definitions}" key)
      string(MAKE_C_IDENTIFIER "${path}" file_key)
      set(first ${compiled_into_${key}})
      if(NOT first AND (test_program OR first_is_test_program_${file_key}))
        set(first ${first_compiled_into_${file_key}})
      endif()
      if(first)
        file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${path})
        message(FATAL_ERROR "${name} is compiled into two targets, ${first} and "
                "${target}: make it a library that both link")
      endif()
      set(compiled_into_${key} ${target})
      if(NOT DEFINED first_compiled_into_${file_key})
        set(first_compiled_into_${file_key} ${target})
        set(first_is_test_program_${file_key} ${test_program})
      endif()
    endforeach()
  endforeach()
endfunction()

# The last step of the configuration, once every folder is read: the tests that need the whole
# driver set depend on its modules, the manifests are written and the build is checked.
function(velmar_finish)
  get_property(modules GLOBAL PROPERTY VELMAR_DRIVER_SET_MODULES)
  get_property(targets GLOBAL PROPERTY VELMAR_NEEDING_DRIVER_SET)
  foreach(target ${targets})
    add_dependencies(${target} ${modules})
  endforeach()
  velmar_write_install_manifest()
  velmar_write_fuzzer_manifest()
  velmar_precompile_headers()
  velmar_check_builds_no_test(velmar-commands)
endfunction()
