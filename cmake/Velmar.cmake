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

# A GoogleTest program whose tests each run in their own process on a fresh platform root.
#   velmar_add_test(NAME SOURCES... [LIBRARIES libs...])
function(velmar_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE velmar-test-main velmar-platform GTest::gtest
                        ${ARG_LIBRARIES})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
endfunction()
