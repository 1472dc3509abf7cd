# Installs a manual page compressed without a time stamp, as Debian keeps them (man reads it so
# anywhere); a Windows build installs it as it is.
function(idn_install_manual_page page section)
  if(WIN32)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    return()
  endif()
  find_program(GZIP gzip REQUIRED)
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${compressed}
                     DEPENDS ${page})
  add_custom_target(${name}_manual_page ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
