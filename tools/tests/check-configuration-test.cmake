# Configures the small project of fixtures/configuration-check for one case and checks the
# outcome: with EXPECT, the configuration must fail with a message that matches it; without, it
# must succeed.
#   cmake -DHELPERS=Velmar.cmake -DFIXTURE=dir -DBUILD=dir -DCASE=name [-DEXPECT=regex]
#         [-DCOMPILER=c++] -P check-configuration-test.cmake
file(REMOVE_RECURSE ${BUILD})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BUILD} -DVELMAR_CASE=${CASE}
          -DVELMAR_HELPERS=${HELPERS} -DCMAKE_CXX_COMPILER=${COMPILER}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(EXPECT)
  if(result EQUAL 0)
    message(FATAL_ERROR "the configuration of case ${CASE} succeeded; it must fail with "
            "\"${EXPECT}\"")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${errors}")
  if(NOT said MATCHES "${EXPECT}")
    message(FATAL_ERROR "the configuration of case ${CASE} failed, but not with \"${EXPECT}\":\n"
            "${errors}")
  endif()
  message(STATUS "case ${CASE} fails as it must: ${EXPECT}")
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "the configuration of case ${CASE} failed:\n${errors}")
else()
  message(STATUS "case ${CASE} configures")
endif()
