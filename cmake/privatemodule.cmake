# A module of the programs' own, opened on demand from lib/mirvane beside bin,
# in the build tree as installed: only its entry point is seen from outside.
function(mirvane_private_module target)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/mirvane)
  install(TARGETS ${target} LIBRARY DESTINATION lib/mirvane)
endfunction()
