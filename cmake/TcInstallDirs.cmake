# Where an install puts things, shared by the programs (which find their data
# and settings from these), the install rules and the packaging test.
include(GNUInstallDirs)

# The game's program folder: bin by default; the Debian package puts games in games/.
set(TC_GAME_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Folder for the game program, under the prefix")
if(IS_ABSOLUTE "${TC_GAME_BINDIR}")
  set(TC_GAME_FULL_BINDIR ${TC_GAME_BINDIR})
else()
  set(TC_GAME_FULL_BINDIR ${CMAKE_INSTALL_PREFIX}/${TC_GAME_BINDIR})
endif()
# The game's data, and the same place seen from the program's folder.
set(TC_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/tumblecrate)
file(RELATIVE_PATH TC_INSTALLED_DATA_DIR ${TC_GAME_FULL_BINDIR} ${TC_DATA_DIR})
set(TC_SERVER_CONFIG_FILE ${CMAKE_INSTALL_FULL_SYSCONFDIR}/tumblecrate/server.conf)
# Debian 12 keeps system units under /lib even with a merged /usr.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(TC_SYSTEMD_UNIT_DIR /lib/systemd/system)
else()
  set(TC_SYSTEMD_UNIT_DIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
endif()
