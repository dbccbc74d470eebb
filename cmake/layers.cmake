# The program's layers, one library each, shared by the native, the web and the fuzz builds. A layer
# links only the layers beneath it and sees only their headers, so an include that points up does not
# compile, in any build.
#
# The sources keep including by their path under src/ ("core/indexing.hpp"), but src/ is on no
# include path. Each layer gets a directory of its own, <build>/layers/<layer>/, holding nothing but a
# symbolic link to its folder under the folder's path (layers/core/core -> src/core), or to single
# headers where one folder holds several layers (the platform door and its backends; app/). That
# directory is the layer's one include directory, and a layer sees the directories of what it links.
#
# Set before including this file:
#   PELORANTIS_BACKENDS    the platform backends to build: any of headless, sdl, web
#   PELORANTIS_BATCH_TOOL  ON: the results (JSON, CSV; needs nlohmann_json) and the batch tool
#   PELORANTIS_RESULTS     ON: the results without the batch tool (the web page's measure panel)
#   PELORANTIS_VERSION     the version the programs report, and PELORANTIS_INTERFACE_VERSION the
#                          scripting interface's (cmake/version.cmake)
#   PELORANTIS_HEADER_CHECKS  OFF: no header check (below); the native build has them, and the same
#                          headers seen by the same layers need no second check in the other builds
#
# Defines pelorantis_<layer> for each layer, pelorantis_layers (every layer but the backends, for the
# tests and tools that reach into all of them), PELORANTIS_WINDOW_MAIN and PELORANTIS_BATCH_MAIN
# (the two entry points).

if(NOT DEFINED PELORANTIS_HEADER_CHECKS)
  set(PELORANTIS_HEADER_CHECKS ON)
endif()
get_filename_component(PELORANTIS_SRC "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)
set(PELORANTIS_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)

# pelorantis_layer(<layer> [BACKEND] [FOLDER <folder>] [HEADERS <header>...] [SOURCES <source>...]
#                  [LINKS ...])
# Paths are relative to src/. FOLDER: the layer's folder, whose .cpp files (subfolders too) are its
# sources. HEADERS: single headers that make up (part of) the layer's face. LINKS: as for
# target_link_libraries. A layer without sources is an INTERFACE library. A BACKEND is an OBJECT
# library: it implements the door that the layers above call, so its objects go into each program
# that links it whole, wherever the linker finds it on the command line.
#
# Each layer also compiles one generated source that includes every header of the layer, as the
# layer sees: a header that no .cpp of its own layer includes cannot point up unnoticed either.
function(pelorantis_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "BACKEND" "FOLDER" "HEADERS;SOURCES;LINKS")
  set(target pelorantis_${layer})
  set(dir ${PELORANTIS_LAYER_DIR}/${layer})
  # Made afresh on every configure, so a header that went away leaves no link behind. (Removing a
  # link never touches what it points to.)
  file(REMOVE_RECURSE ${dir})
  set(links ${arg_HEADERS})
  set(headers ${arg_HEADERS})
  set(sources)
  if(arg_FOLDER)
    list(APPEND links ${arg_FOLDER})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PELORANTIS_SRC}/${arg_FOLDER}/*.cpp)
    file(GLOB_RECURSE folder_headers CONFIGURE_DEPENDS RELATIVE ${PELORANTIS_SRC}
         ${PELORANTIS_SRC}/${arg_FOLDER}/*.hpp)
    list(APPEND headers ${folder_headers})
  endif()
  foreach(path ${links})
    get_filename_component(parent ${dir}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PELORANTIS_SRC}/${path} ${dir}/${path} SYMBOLIC)
  endforeach()
  foreach(source ${arg_SOURCES})
    list(APPEND sources ${PELORANTIS_SRC}/${source})
  endforeach()

  set(header_check)
  if(headers AND PELORANTIS_HEADER_CHECKS)
    set(header_check ${CMAKE_BINARY_DIR}/layer_headers/${layer}.cpp)
    set(content "// Generated: every header of the ${layer} layer, compiled as the layer sees.\n")
    list(SORT headers)
    foreach(header ${headers})
      string(APPEND content "#include \"${header}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${header_check} CONTENT "${content}")
  endif()

  if(sources)
    if(arg_BACKEND)
      add_library(${target} OBJECT ${sources} ${header_check})
    else()
      add_library(${target} STATIC ${sources} ${header_check})
    endif()
    target_include_directories(${target} PUBLIC ${dir})
    target_link_libraries(${target} ${arg_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${dir})
    list(REMOVE_ITEM arg_LINKS PUBLIC PRIVATE INTERFACE)
    target_link_libraries(${target} INTERFACE ${arg_LINKS})
    if(header_check)
      add_library(${target}_headers OBJECT ${header_check})
      target_link_libraries(${target}_headers PRIVATE ${target})
    endif()
  endif()
endfunction()

# Layers link what they use PUBLIC, as their headers may hand it on, except the platform door: base,
# ui and screens call the machine from their .cpp files only, and what stands on them reaches the
# machine through them, not around them (core stays pure; mainscreen draws through ui).

# The platform door: the headers directly in src/platform/, and the one input model behind them
# (src/platform/input/: the buttons, the pointer, the keys and the host's requests), compiled once
# for every backend. The model's own headers are the backends' side, what they feed it through:
# platform_input, which the backends link and the layers above do not see.
file(GLOB door_headers CONFIGURE_DEPENDS RELATIVE ${PELORANTIS_SRC} ${PELORANTIS_SRC}/platform/*.hpp)
file(GLOB input_headers CONFIGURE_DEPENDS RELATIVE ${PELORANTIS_SRC} ${PELORANTIS_SRC}/platform/input/*.hpp)
file(GLOB input_sources CONFIGURE_DEPENDS RELATIVE ${PELORANTIS_SRC} ${PELORANTIS_SRC}/platform/input/*.cpp)
pelorantis_layer(platform HEADERS ${door_headers} SOURCES ${input_sources})
pelorantis_layer(platform_input HEADERS ${input_headers} LINKS pelorantis_platform)
target_include_directories(pelorantis_platform PRIVATE ${PELORANTIS_LAYER_DIR}/platform_input)

find_package(PkgConfig REQUIRED)

# <prefix>_LINK: the static archives of a pkg-config package and of everything it needs, where all
# are there, else its shared libraries. Each shared library is one more object for the loader to map
# and relocate at every start: libtiff brings eight (one of them the shared C++ library), which took
# 0.8 ms of each batch run's start, as long as a short run itself. The parts of the C library (libm,
# libpthread) stay shared. Not in the sanitizer builds, which take the shared C++ library.
function(pelorantis_static_package prefix)
  set(link PkgConfig::${prefix})
  if(NOT PELORANTIS_SANITIZE AND NOT PELORANTIS_TSAN)
    set(archives)
    foreach(name IN LISTS ${prefix}_STATIC_LIBRARIES)
      if(name MATCHES "^(m|pthread|dl|rt|c)$")
        continue()
      endif()
      unset(archive)
      find_library(archive NAMES lib${name}.a HINTS ${${prefix}_STATIC_LIBRARY_DIRS} NO_CACHE)
      if(NOT archive)
        set(archives)
        break()
      endif()
      list(APPEND archives ${archive})
    endforeach()
    if(archives)
      list(REMOVE_DUPLICATES archives)
      add_library(pelorantis_static_${prefix} INTERFACE)
      target_include_directories(pelorantis_static_${prefix} SYSTEM INTERFACE ${${prefix}_INCLUDE_DIRS})
      # One group: the archives refer to each other in no one order.
      find_package(Threads REQUIRED)
      list(JOIN archives "," group)
      target_link_libraries(pelorantis_static_${prefix} INTERFACE "$<LINK_GROUP:RESCAN,${group}>" m Threads::Threads)
      set(link pelorantis_static_${prefix})
    endif()
  endif()
  set(${prefix}_LINK ${link} PARENT_SCOPE)
endfunction()

if(PELORANTIS_BATCH_TOOL OR headless IN_LIST PELORANTIS_BACKENDS)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
  pelorantis_static_package(PNG)
  pelorantis_layer(png FOLDER platform/png LINKS PRIVATE pelorantis_platform ${PNG_LINK})
endif()
if(headless IN_LIST PELORANTIS_BACKENDS)
  pelorantis_layer(headless BACKEND FOLDER platform/headless
                   LINKS PUBLIC pelorantis_platform PRIVATE pelorantis_platform_input pelorantis_png)
endif()
if(sdl IN_LIST PELORANTIS_BACKENDS)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pelorantis_layer(sdl BACKEND FOLDER platform/sdl
                   LINKS PUBLIC pelorantis_platform PRIVATE pelorantis_platform_input PkgConfig::SDL2)
endif()
if(web IN_LIST PELORANTIS_BACKENDS)
  pelorantis_layer(web BACKEND FOLDER platform/web
                   LINKS PUBLIC pelorantis_platform PRIVATE pelorantis_platform_input)
  # What the page's host script asks of the program: every wait gives the browser its turn (the
  # stack of a wait deep in a dialog needs more room than the default to be put aside); main is
  # started by web_host.js, which learns its exit status when the last wait is over; INPUT, OUTPUT
  # and PS are kept in the browser's storage.
  # Asyncify instruments every function that may be on the stack when a wait gives the browser its
  # turn: those that reach the backend's wait (JsWait) or the storage's fsync by direct calls. No
  # call through a pointer leads to a wait (the callbacks the program passes are hit tests, its exit
  # hooks only hide the pointer, the C library's are file operations that do not suspend), so
  # indirect calls are not counted: counting them instrumented the printf family, the file writes
  # and all that calls them, 150 functions instead of 42, the run's hottest code among them.
  set(host_js ${PELORANTIS_SRC}/platform/web/web_host.js)
  target_link_options(pelorantis_web INTERFACE
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IGNORE_INDIRECT=1 -sEXIT_RUNTIME=1
    -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1 -lidbfs.js --pre-js ${host_js})
  set_property(TARGET pelorantis_web APPEND PROPERTY INTERFACE_LINK_DEPENDS ${host_js})
endif()

pelorantis_layer(base FOLDER base)
pelorantis_layer(core FOLDER core LINKS PUBLIC pelorantis_base)
pelorantis_layer(postscript FOLDER postscript LINKS PUBLIC pelorantis_core pelorantis_base)
pelorantis_layer(report FOLDER report LINKS PUBLIC pelorantis_postscript pelorantis_core pelorantis_base)
pelorantis_layer(ui FOLDER ui LINKS PUBLIC pelorantis_base PRIVATE pelorantis_platform)
pelorantis_layer(screens FOLDER screens
                 LINKS PUBLIC pelorantis_ui pelorantis_base PRIVATE pelorantis_platform)
pelorantis_layer(mainscreen FOLDER mainscreen
                 LINKS PUBLIC pelorantis_screens pelorantis_ui pelorantis_report pelorantis_postscript
                              pelorantis_core pelorantis_base)

# app/: the version, the working directory's check, the window program's body, the batch tool's body,
# and the two entry points.
pelorantis_layer(version HEADERS app/version.hpp)
target_compile_definitions(pelorantis_version INTERFACE PELORANTIS_VERSION="${PELORANTIS_VERSION}"
                           PELORANTIS_INTERFACE_VERSION="${PELORANTIS_INTERFACE_VERSION}")
# What both programs say outside a working directory, with where the template is. The template is
# found from the program's own place at run time, through the data folder's path relative to the
# bin folder (absolute when the data folder is), so an install under any --prefix names a folder
# that exists; a program run from the build tree names the source tree's workdir/.
include(GNUInstallDirs)
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(data_from_bin "${CMAKE_INSTALL_DATADIR}")
else()
  file(RELATIVE_PATH data_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}")
endif()
cmake_path(GET PELORANTIS_SRC PARENT_PATH source_root)
pelorantis_layer(working_directory HEADERS app/working_directory.hpp SOURCES app/working_directory.cpp
                 LINKS PUBLIC pelorantis_base)
target_compile_definitions(pelorantis_working_directory PRIVATE PELORANTIS_DATA_FROM_BIN="${data_from_bin}"
                           PELORANTIS_SOURCE_TEMPLATE="${source_root}/workdir")
pelorantis_layer(program HEADERS app/program.hpp SOURCES app/program.cpp
                 LINKS PUBLIC pelorantis_mainscreen pelorantis_working_directory)
set(PELORANTIS_WINDOW_MAIN ${PELORANTIS_SRC}/app/main_window.cpp)
set(all_layers platform base core postscript report ui screens mainscreen version working_directory program)
if(TARGET pelorantis_png)
  list(APPEND all_layers png)
endif()

# The batch tool's command line stands alone, so that the fuzz build (without the tool) has it too.
# Its parser is CLI11's (headers only, seen by its .cpp alone); the page has no command line.
if(NOT web IN_LIST PELORANTIS_BACKENDS)
  find_package(CLI11 CONFIG REQUIRED)
  pelorantis_layer(batch_options HEADERS app/batch_options.hpp SOURCES app/batch_options.cpp
                   LINKS PUBLIC pelorantis_core pelorantis_base pelorantis_version PRIVATE CLI11::CLI11)
  list(APPEND all_layers batch_options)
endif()

if(PELORANTIS_BATCH_TOOL OR PELORANTIS_RESULTS)
  if(NOT TARGET nlohmann_json::nlohmann_json)
    find_package(nlohmann_json 3 REQUIRED)
  endif()
  pelorantis_layer(results FOLDER results
                   LINKS PUBLIC pelorantis_core pelorantis_base pelorantis_version nlohmann_json::nlohmann_json)
  list(APPEND all_layers results)
endif()
if(PELORANTIS_BATCH_TOOL)
  # Micrographs are decoded here, never in core: PNG through libpng, TIFF through libtiff.
  pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
  pelorantis_static_package(TIFF)
  pelorantis_layer(micrograph HEADERS app/micrograph.hpp SOURCES app/micrograph.cpp
                   LINKS PUBLIC pelorantis_core PRIVATE ${PNG_LINK} ${TIFF_LINK})
  list(APPEND all_layers micrograph)
  pelorantis_layer(batch_tool HEADERS app/batch.hpp app/batch_targets.hpp SOURCES app/batch.cpp app/batch_targets.cpp
                   LINKS PUBLIC pelorantis_batch_options pelorantis_mainscreen pelorantis_results
                                pelorantis_report pelorantis_png pelorantis_platform pelorantis_version
                                pelorantis_working_directory pelorantis_micrograph)
  set(PELORANTIS_BATCH_MAIN ${PELORANTIS_SRC}/app/main_batch.cpp)
  list(APPEND all_layers batch_tool)
endif()

add_library(pelorantis_layers INTERFACE)
list(TRANSFORM all_layers PREPEND pelorantis_)
target_link_libraries(pelorantis_layers INTERFACE ${all_layers})
