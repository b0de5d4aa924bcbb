# tavlin_version_resource(TARGET DESCRIPTION): on Windows, compiles a
# VERSIONINFO resource with the project's version into TARGET's executable.
# Nothing elsewhere.
function(tavlin_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(TAVLIN_RC_NAME ${target})
  set(TAVLIN_RC_FILE ${target}.exe)
  set(TAVLIN_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
