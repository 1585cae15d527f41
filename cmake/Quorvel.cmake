# Helpers shared by every folder of the project.
#
#   quorvel_library(NAME [SHARED|OBJECT] SOURCES ... [DEPS ...] [PKG ...])
#       a static, position-independent library; headers sit next to the sources
#       and are included by their path from the project root. SHARED makes it
#       a shared library in build/lib instead: the layers that stand in for the
#       system (kernel, window manager, GDI, COM, ...) are one copy per process,
#       shared by the program and every plug-in it loads. OBJECT makes it a
#       part of the one library that links it (its objects go into that
#       library, whose headers it may include), held by the include check to
#       its own dependencies.
#   quorvel_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
#       a GoogleTest program registered with CTest. Label "pure" marks tests of
#       libraries without platform state; CI runs those again under sanitizers,
#       and also the tests labelled "sanitize" (platform tests that guard
#       bounds, where an overrun would pass unseen in the normal build).
#       Every test program gets a private XDG_* folder tree (tests/support).
#   quorvel_fuzz(NAME SOURCES ... [DEPS ...] [CORPUS dir])
#       a libFuzzer target when QUORVEL_FUZZ is on; otherwise a program that
#       replays the corpus files, registered as a test.
#   quorvel_bench(NAME SOURCES ... [DEPS ...])
#       a Google Benchmark program.

set(QUORVEL_WARNINGS -Wall -Wextra)
# A warning fails the normal build (C and C++ alike). The sanitizer build
# (Debug, instrumented) and the fuzz build (clang) warn in their own ways and
# keep warnings as warnings; QUORVEL_WERROR=OFF does so for a compiler that
# warns about more than this one.
option(QUORVEL_WERROR "Compiler warnings fail the normal build" ON)
if(QUORVEL_WERROR AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ)
  list(APPEND QUORVEL_WARNINGS -Werror)
endif()

# A program that links a layer loads it, even when it calls nothing of it: the
# layers set themselves up when they are loaded (the controls register their
# window classes, the font layer installs the text players of metafiles).
add_link_options("LINKER:--no-as-needed")

if(QUORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUORVEL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Recursively adds every folder below ROOT that has a CMakeLists.txt. A folder's
# own CMakeLists never calls add_subdirectory.
function(quorvel_add_tree root)
  if(NOT EXISTS ${root})
    return()
  endif()
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${root}/*/CMakeLists.txt ${root}/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(dir ${l} DIRECTORY)
    if(dir MATCHES "/(build[^/]*|fixtures)(/|$)")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${rel})
  endforeach()
endfunction()

function(_quorvel_link target)
  cmake_parse_arguments(Q "" "" "DEPS;PKG" ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QUORVEL_WARNINGS})
  if(Q_DEPS)
    target_link_libraries(${target} PUBLIC ${Q_DEPS})
  endif()
  foreach(p IN LISTS Q_PKG)
    string(MAKE_C_IDENTIFIER "pkg_${p}" v)
    if(NOT TARGET PkgConfig::${v})
      pkg_check_modules(${v} REQUIRED IMPORTED_TARGET GLOBAL ${p})
    endif()
    target_link_libraries(${target} PUBLIC PkgConfig::${v})
  endforeach()
endfunction()

set(QUORVEL_LIB_DIR ${CMAKE_BINARY_DIR}/lib)

function(quorvel_library name)
  cmake_parse_arguments(Q "SHARED;OBJECT" "" "SOURCES;DEPS;PKG" ${ARGN})
  if(Q_OBJECT)
    # A part of the library that links it: its objects go into that library,
    # while the include check holds it to its own dependencies.
    add_library(${name} OBJECT ${Q_SOURCES})
  elseif(Q_SHARED)
    add_library(${name} SHARED ${Q_SOURCES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QUORVEL_LIB_DIR})
    if(NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ)
      # A shared layer needs nothing from the modules above it.
      target_link_options(${name} PRIVATE "LINKER:--no-undefined")
    endif()
  else()
    add_library(${name} STATIC ${Q_SOURCES})
  endif()
  _quorvel_link(${name} DEPS ${Q_DEPS} Threads::Threads PKG ${Q_PKG})
endfunction()

function(quorvel_test name)
  cmake_parse_arguments(Q "" "TIMEOUT" "SOURCES;DEPS;LABELS;PKG" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  _quorvel_link(${name} DEPS ${Q_DEPS} quorvel_test_main GTest::gmock PKG ${Q_PKG})
  if(QUORVEL_FUZZ)
    # The fuzz build runs no tests; the target stays defined (so a test folder
    # may add properties to it) but is built only on request.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT Q_TIMEOUT)
    set(Q_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${Q_TIMEOUT}
    ENVIRONMENT "QUORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVEL_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(Q_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${Q_LABELS}")
    if("pure" IN_LIST Q_LABELS OR "sanitize" IN_LIST Q_LABELS)
      set_property(GLOBAL APPEND PROPERTY QUORVEL_PURE_TESTS ${name})
    endif()
  endif()
endfunction()

function(quorvel_fuzz name)
  cmake_parse_arguments(Q "" "CORPUS" "SOURCES;DEPS;PKG" ${ARGN})
  # Each target keeps to the fuzzing limits of memory (fuzz_limits.cpp).
  add_executable(${name} ${Q_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_limits.cpp)
  if(QUORVEL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    _quorvel_link(${name} DEPS ${Q_DEPS} PKG ${Q_PKG})
  else()
    # Without libFuzzer the target replays its corpus as a regression test.
    _quorvel_link(${name} DEPS ${Q_DEPS} quorvel_fuzz_replay PKG ${Q_PKG})
    if(Q_CORPUS)
      add_test(NAME ${name} COMMAND ${name} ${Q_CORPUS})
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 120)
  endif()
  if(NOT Q_CORPUS)
    set(Q_CORPUS "-")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEL_FUZZ_TARGETS "${name}=${Q_CORPUS}")
endfunction()

function(quorvel_bench name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS;PKG" ${ARGN})
  if(NOT QUORVEL_BENCH OR QUORVEL_FUZZ)
    return()
  endif()
  add_executable(${name} ${Q_SOURCES})
  _quorvel_link(${name} DEPS ${Q_DEPS} benchmark::benchmark PKG ${Q_PKG})
endfunction()

# Writes the lists the test script needs: the fuzz targets with their corpus
# folders, and the test programs of pure-logic libraries.
function(quorvel_write_target_lists)
  get_property(fuzz GLOBAL PROPERTY QUORVEL_FUZZ_TARGETS)
  get_property(pure GLOBAL PROPERTY QUORVEL_PURE_TESTS)
  string(REPLACE ";" "\n" fuzz "${fuzz}")
  string(REPLACE ";" "\n" pure "${pure}")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${fuzz}\n")
  file(WRITE ${CMAKE_BINARY_DIR}/pure-tests.txt "${pure}\n")
endfunction()

# The deliverables and the helper programs they start all land in one folder,
# build/bin, because the plug-ins start the viewer from their own folder and
# the programs find their resource files beside them.
set(QUORVEL_BIN_DIR ${CMAKE_BINARY_DIR}/bin)

#   quorvel_program(NAME SOURCES ... [DEPS ...])  an executable in build/bin
function(quorvel_program name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS;PKG" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  _quorvel_link(${name} DEPS ${Q_DEPS} PKG ${Q_PKG})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_BIN_DIR})
endfunction()

#   quorvel_plugin(NAME SOURCES ... [DEPS ...])  a shared object NAME.so in build/bin
function(quorvel_plugin name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS;PKG" ${ARGN})
  add_library(${name} MODULE ${Q_SOURCES})
  _quorvel_link(${name} DEPS ${Q_DEPS} PKG ${Q_PKG})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${QUORVEL_BIN_DIR})
endfunction()

# Writes build/targets.txt for the include check (scripts/check-includes): one
# line per target of the project, "name<TAB>type<TAB>source folder<TAB>
# sources<TAB>linked libraries<TAB>interface libraries<TAB>libraries whose
# headers it reads without linking them (property QUORVEL_HEADERS_OF)", lists separated by
# ';'. Only what CMake knows at configure time: the declared dependencies.
function(quorvel_write_target_table)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(lines "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      get_target_property(src ${t} SOURCE_DIR)
      set(sources "")
      set(links "")
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(sources ${t} SOURCES)
        get_target_property(links ${t} LINK_LIBRARIES)
      endif()
      get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
      get_target_property(headers_of ${t} QUORVEL_HEADERS_OF)
      foreach(v sources links iface headers_of)
        if(NOT ${v})
          set(${v} "")
        endif()
      endforeach()
      string(APPEND lines "${t}\t${type}\t${src}\t${sources}\t${links}\t${iface}\t${headers_of}\n")
    endforeach()
  endwhile()
  file(WRITE ${CMAKE_BINARY_DIR}/targets.txt "${lines}")
endfunction()
