# Run by CPack before it builds the Debian package: Debian keeps games in /usr/games (section
# "games"), so the two programs move there from /usr/bin. `cmake --install` keeps bin/. The
# data folder stays ../share/skirmish from either.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/*"
       "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
  foreach(program IN LISTS programs)
    get_filename_component(bin "${program}" DIRECTORY)
    get_filename_component(usr "${bin}" DIRECTORY)
    get_filename_component(name "${program}" NAME)
    file(MAKE_DIRECTORY "${usr}/games")
    file(RENAME "${program}" "${usr}/games/${name}")
  endforeach()
  foreach(program IN LISTS programs)
    get_filename_component(bin "${program}" DIRECTORY)
    file(REMOVE_RECURSE "${bin}")
  endforeach()
endif()
