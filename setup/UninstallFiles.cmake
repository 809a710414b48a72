# The uninstaller among the installation sources: build/setup/SourceFiles/Uninstall/ holds Setup itself
# and the installation remover, which the complete installation copies into the uninstaller folder.
# (The project ships no resource file beside them.)
#
# The target is made once every program of the project is known: Setup's own program may come from a
# later part of the tree than this file.
function(kalvor_setup_uninstall_files)
  set(folder ${CMAKE_BINARY_DIR}/setup/SourceFiles/Uninstall)
  set(programs)
  foreach(program setup ostrel)
    if(TARGET ${program})
      list(APPEND programs ${program})
    endif()
  endforeach()
  set(copies)
  foreach(program ${programs})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${program}> ${folder}/${program})
  endforeach()
  add_custom_target(setup_uninstall_files
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    ${copies}
    COMMENT "Uninstaller of the installation sources"
    VERBATIM)
  if(programs)
    add_dependencies(setup_uninstall_files ${programs})
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kalvor_setup_uninstall_files)
