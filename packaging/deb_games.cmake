# Run by CPack on the .deb's files before they are packed: the program goes
# where Debian keeps its games, /usr/games (the menu finds it on the PATH; the
# program finds its music beside it in /usr/share/tidewake all the same).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(EXISTS "${root}/bin/tidewake")
  file(MAKE_DIRECTORY "${root}/games")
  file(RENAME "${root}/bin/tidewake" "${root}/games/tidewake")
  file(GLOB left "${root}/bin/*")
  if(NOT left)
    file(REMOVE_RECURSE "${root}/bin")
  endif()
endif()
