# Zelvar's part of the installation sources: build/setup/SourceFiles/Zelvar holds the programs zelvar and
# lodrin, and Profiles/ the shipped connection profile with its icon, which the Zelvar step of the
# installation copies as they lie.
set(SETUP_ZELVAR_FILES ${CMAKE_CURRENT_BINARY_DIR}/SourceFiles/Zelvar)
set(SETUP_ZELVAR_PROFILE ${CMAKE_SOURCE_DIR}/zelvar/res/KALV_Profile.ini ${CMAKE_SOURCE_DIR}/zelvar/res/KALV_Profile.xpm)
add_custom_target(setup_zelvar_files
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SETUP_ZELVAR_FILES}/Profiles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:zelvar> $<TARGET_FILE:lodrin> ${SETUP_ZELVAR_FILES}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SETUP_ZELVAR_PROFILE} ${SETUP_ZELVAR_FILES}/Profiles
  COMMENT "Zelvar's part of the installation sources"
  VERBATIM)
add_dependencies(setup_zelvar_files zelvar lodrin)
