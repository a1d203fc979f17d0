# Whether an install goes to the system or to one user, from its prefix: a prefix inside the
# installing user's home ($HOME/.local, $HOME/games) is a user install. Kept apart from
# TcInstallDirs so a test can run it in script mode.
#
#   tc_install_kind(OUT PREFIX HOME ASKED)
# ASKED: "system", "user" or "auto" (decide from the prefix). OUT: "system" or "user".
function(tc_install_kind out prefix home asked)
  if(asked STREQUAL "system" OR asked STREQUAL "user")
    set(${out} ${asked} PARENT_SCOPE)
    return()
  endif()
  set(kind system)
  if(home AND NOT home STREQUAL "/")
    cmake_path(IS_PREFIX home "${prefix}" NORMALIZE inside)
    if(inside)
      set(kind user)
    endif()
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()
