# Run by CPack on the package's staging tree before the .deb is made: Debian
# keeps the programs of games in /usr/games. The data folder the game looks for
# beside its binary (../share/glowchain) is the same from there.
set(prefix "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${prefix}/bin/glowchain")
  message(FATAL_ERROR "no bin/glowchain in the package's staging tree ${prefix}")
endif()
file(MAKE_DIRECTORY "${prefix}/games")
file(RENAME "${prefix}/bin/glowchain" "${prefix}/games/glowchain")
file(GLOB left "${prefix}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${prefix}/bin")
endif()
