# Libraries with windows: Qt Widgets, moc, and the Qt headers precompiled.
# A library of one folder's sources (windows and all) on Qt Widgets, with the Qt headers precompiled.
function(kalvor_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose first sources are still to come.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  # moc cannot parse the C++20 parts of the standard headers it follows; without the compiler's predefined
  # macros it skips them.
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOMOC_COMPILER_PREDEFINES OFF)
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::PrintSupport Qt6::Network ${ARGN})
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/QtPch.h)
endfunction()

