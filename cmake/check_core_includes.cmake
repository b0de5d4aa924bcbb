# tavlin_check_core_includes(TARGET): fails the configure step when a source
# of TARGET, or a header of ours it includes (followed through further
# includes of ours), includes an emulator header, the in-process emulated
# bridge or a Qt header. Only real #include lines count: a name in a comment
# or a string does not.
function(tavlin_check_core_includes target)
  get_target_property(sources ${target} SOURCES)
  set(forbidden_regex "^(emulator/|link/sim_bridge\\.h$|Q[A-Za-z0-9]*$|Qt[A-Za-z0-9]*/|q[a-z0-9_]*\\.h$)")
  set(queue)
  foreach(src ${sources})
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${CMAKE_SOURCE_DIR}/${src}")
    endif()
    list(APPEND queue "${src}")
  endforeach()
  set(seen)
  set(problems)
  while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${file}")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$"
             "\\1" name "${line}")
      file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${file}")
      if(name MATCHES "${forbidden_regex}")
        list(APPEND problems "${shown}: #include ${name}")
      elseif(EXISTS "${CMAKE_SOURCE_DIR}/${name}"
             AND NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${name}")
        list(APPEND queue "${CMAKE_SOURCE_DIR}/${name}")
      endif()
    endforeach()
  endwhile()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR
      "${target} must stay free of the emulated unit and of Qt:\n  ${text}")
  endif()
endfunction()
