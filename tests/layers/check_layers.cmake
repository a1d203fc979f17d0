# Checks that every folder of the game includes only its own headers and those of the layers
# below it. Run as: cmake -DGAME_DIR=<path to game/> -P check_layers.cmake
#
# The layers, lowest first; folders on one line sit side by side and may not include each other.
# A new folder under game/ must be placed here. The board's rules are at the bottom: they
# include nothing of the game (nor of the engine) and everything above may use them. The services (audio, online, notifications)
# sit under every screen; the advertisements show their own cards and the free booster offer
# over a level, so they sit on the level's screens; the leaderboard's screens under the map's,
# which may show them; the shell (menu, review prompt) on top of the screens.
cmake_minimum_required(VERSION 3.25)

set(TC_LAYERS
  "rules"
  "proof"
  "core_kit"
  "player_data"
  "board"
  "audio online notifications"
  "ui_kit"
  "level_screens"
  "ads"
  "leaderboard"
  "progression"
  "shell"
  "driver"
  "app")

if(NOT GAME_DIR OR NOT IS_DIRECTORY "${GAME_DIR}")
  message(FATAL_ERROR "check_layers: GAME_DIR must name the game folder (got \"${GAME_DIR}\")")
endif()

set(rank 0)
foreach(line IN LISTS TC_LAYERS)
  string(REPLACE " " ";" names "${line}")
  foreach(name IN LISTS names)
    set(rank_of_${name} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB children RELATIVE "${GAME_DIR}" "${GAME_DIR}/*")
set(folders "")
set(problems "")
foreach(child IN LISTS children)
  if(NOT IS_DIRECTORY "${GAME_DIR}/${child}")
    continue()
  endif()
  if(NOT DEFINED rank_of_${child})
    list(APPEND problems "game/${child} is in no layer: place it in TC_LAYERS of tests/layers/check_layers.cmake")
    continue()
  endif()
  list(APPEND folders "${child}")
  file(GLOB_RECURSE files_of_${child} RELATIVE "${GAME_DIR}/${child}" "${GAME_DIR}/${child}/*.h"
       "${GAME_DIR}/${child}/*.hpp" "${GAME_DIR}/${child}/*.cpp")
  foreach(f IN LISTS files_of_${child})
    get_filename_component(base "${f}" NAME)
    list(APPEND owners_of_${base} "${child}")
  endforeach()
endforeach()

# The rules link nothing but the standard library and the codec (the server links them too):
# every header they include in quotes is one of their own or the codec's.
file(GLOB codec_headers RELATIVE "${GAME_DIR}/../engine/codec/include" "${GAME_DIR}/../engine/codec/include/tc/*.h")
if(DEFINED files_of_rules)
  foreach(f IN LISTS files_of_rules)
    file(STRINGS "${GAME_DIR}/rules/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(NOT included IN_LIST files_of_rules AND NOT included IN_LIST codec_headers)
        list(APPEND problems "game/rules/${f} includes \"${included}\": the rules include only their own headers and the codec's")
      endif()
    endforeach()
  endforeach()
endif()

foreach(folder IN LISTS folders)
  foreach(f IN LISTS files_of_${folder})
    file(STRINGS "${GAME_DIR}/${folder}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      # "core_kit/ox_time.h" names its folder; a bare name is found by the file name.
      string(REGEX MATCH "^([^/]+)/" prefix "${included}")
      set(owners "")
      if(prefix)
        string(REGEX REPLACE "/$" "" prefix "${prefix}")
        if(DEFINED rank_of_${prefix})
          set(owners "${prefix}")
        endif()
      endif()
      if(NOT owners)
        get_filename_component(base "${included}" NAME)
        set(owners "${owners_of_${base}}")
      endif()
      # Not a game header (the engine's, a library's), or one of the folder's own.
      if(NOT owners OR folder IN_LIST owners)
        continue()
      endif()
      set(below FALSE)
      foreach(owner IN LISTS owners)
        if(rank_of_${owner} LESS rank_of_${folder})
          set(below TRUE)
        endif()
      endforeach()
      if(NOT below)
        list(JOIN owners ", game/" owner_text)
        list(APPEND problems "game/${folder}/${f} includes \"${included}\" of game/${owner_text}, which is not below it")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${count} include(s) against the layers:\n  ${text}")
endif()
list(LENGTH folders count)
message(STATUS "Includes of ${count} game folders point down the layers")
