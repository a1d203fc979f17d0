# cmake -DTC_CMAKE_DIR=<source>/cmake -P install_kind_test.cmake
cmake_minimum_required(VERSION 3.25)
list(APPEND CMAKE_MODULE_PATH ${TC_CMAKE_DIR})
include(TcInstallKind)

set(failures 0)
# prefix | home | asked | expected
foreach(row
    "/usr|/home/ann|auto|system"
    "/usr/local|/home/ann|auto|system"
    "/opt/tumblecrate|/home/ann|auto|system"
    "/home/ann/.local|/home/ann|auto|user"
    "/home/ann/games/tc|/home/ann|auto|user"
    "/home/ann/../ann/.local|/home/ann|auto|user"
    "/home/anna/.local|/home/ann|auto|system"
    "/home/ann|/home/ann|auto|user"
    "/usr/local||auto|system"
    "/anything|/|auto|system"
    "/home/ann/.local|/home/ann|system|system"
    "/usr|/home/ann|user|user")
  string(REPLACE "|" ";" f "${row}")
  list(GET f 0 prefix)
  list(GET f 1 home)
  list(GET f 2 asked)
  list(GET f 3 expected)
  tc_install_kind(kind "${prefix}" "${home}" "${asked}")
  if(NOT kind STREQUAL expected)
    message(SEND_ERROR "prefix ${prefix}, HOME '${home}', asked ${asked}: ${kind}, not ${expected}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures EQUAL 0)
  message(STATUS "every prefix is installed as it should be")
endif()
