# What a cross-build for Windows takes from this Debian machine instead of
# find_package: the header-only CLI11 of the build host (its include folder
# alone, never the host's /usr/include) and GoogleTest built from its sources.

set(tavlin_cli11_include ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${tavlin_cli11_include})
file(CREATE_LINK /usr/include/CLI ${tavlin_cli11_include}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE
                           ${tavlin_cli11_include})

macro(tavlin_cross_gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
endmacro()
