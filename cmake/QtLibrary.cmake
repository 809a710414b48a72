# Libraries with windows: Qt Widgets, moc, and the Qt headers precompiled.
# The first target of a kind (libraries, or test programs) precompiles the header; the others of that kind
# reuse its result, since they are compiled with the same options. (A library's code is position-independent
# and a program's is not, so the two kinds cannot share one.)
function(kalvor_qt_pch target kind header)
  get_property(donor GLOBAL PROPERTY ${kind})
  if(donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  else()
    target_precompile_headers(${target} PRIVATE ${header})
    set_property(GLOBAL PROPERTY ${kind} ${target})
  endif()
endfunction()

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
  kalvor_qt_pch(${name} KALVOR_LIBRARY_PCH ${CMAKE_SOURCE_DIR}/cmake/QtPch.h)
endfunction()

