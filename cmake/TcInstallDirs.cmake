# Where an install puts things, shared by the programs (which find their data
# and settings from these), the install rules and the packaging test.
include(GNUInstallDirs)
include(TcInstallKind)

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

# A system install runs the server as a system service keeping its store in /var/lib/tumblecrate;
# a user install keeps everything under its prefix and gives the user's own service manager a
# unit, never the system's.
set(TC_INSTALL_KIND auto CACHE STRING "system, user, or auto: user when the prefix is inside $HOME")
set_property(CACHE TC_INSTALL_KIND PROPERTY STRINGS auto system user)
tc_install_kind(TC_INSTALL_AS "${CMAKE_INSTALL_PREFIX}" "$ENV{HOME}" "${TC_INSTALL_KIND}")
if(TC_INSTALL_AS STREQUAL "user")
  set(TC_SERVER_STATE_DIR ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/tumblecrate)
  # Where the user's service manager looks ($XDG_DATA_HOME/systemd/user for a prefix of ~/.local).
  set(TC_SYSTEMD_UNIT_DIR ${CMAKE_INSTALL_FULL_DATADIR}/systemd/user)
  set(TC_SERVER_UNIT_TEMPLATE tumblecrate-server.user.service.in)
else()
  set(TC_SERVER_STATE_DIR /var/lib/tumblecrate)
  # Debian 12 keeps system units under /lib even with a merged /usr.
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(TC_SYSTEMD_UNIT_DIR /lib/systemd/system)
  else()
    set(TC_SYSTEMD_UNIT_DIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
  endif()
  set(TC_SERVER_UNIT_TEMPLATE tumblecrate-server.service.in)
endif()
set(TC_SERVER_DB ${TC_SERVER_STATE_DIR}/tumblecrate.db)
