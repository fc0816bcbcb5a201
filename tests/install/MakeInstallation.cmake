# SPDX-License-Identifier: GPL-2.0-or-later
# Makes what the install tests look at, from the build folder BUILD, into OUT:
#   KIND=tree     cmake --install into OUT/prefix
#   KIND=package  the Debian package in OUT, unpacked into OUT/root
file(REMOVE_RECURSE ${OUT})
if(KIND STREQUAL "tree")
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}/prefix
                  RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
  endif()
elseif(KIND STREQUAL "package")
  execute_process(COMMAND ${CPACK} --config ${BUILD}/CPackConfig.cmake -B ${OUT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(GLOB packages ${OUT}/*.deb)
  list(LENGTH packages count)
  if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages (${result}):\n${output}")
  endif()
  execute_process(COMMAND dpkg-deb -x ${packages} ${OUT}/root RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -x failed: ${result}")
  endif()
else()
  message(FATAL_ERROR "KIND is tree or package, not '${KIND}'")
endif()
