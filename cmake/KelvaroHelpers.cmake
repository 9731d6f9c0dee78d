# Assertions (the contracts of the engine, the desktop program and the tools): the programs are
# built without them (NDEBUG in Release), and every library made by kelvaro_static_library has a
# second build, NAME_checked, with them on, which the test programs link, so that a broken
# contract fails a test. A sanitizer or fuzzing build has them on everywhere; there NAME_checked
# is NAME itself.
if(KELVARO_SANITIZE OR KELVARO_FUZZ)
  set(KELVARO_ASSERTS_EVERYWHERE ON)
  add_compile_options(-UNDEBUG)
else()
  set(KELVARO_ASSERTS_EVERYWHERE OFF)
endif()

# kelvaro_static_library(NAME SOURCES src... [DEPS lib...] [INCLUDES dir...] [DEFINES def...]):
# a static library NAME and its assertion build NAME_checked, which links the NAME_checked form
# of every dependency that has one. The project's root folder is on the include path; an include
# folder outside the project (a third-party library's) is a system folder, so that warnings in
# its headers do not fail a build with KELVARO_WERROR.
function(kelvaro_static_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPS;INCLUDES;DEFINES" ${ARGN})
  set(own_includes)
  set(system_includes)
  foreach(dir ${arg_INCLUDES})
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${dir}" NORMALIZE inside)
    if(inside)
      list(APPEND own_includes "${dir}")
    else()
      list(APPEND system_includes "${dir}")
    endif()
  endforeach()
  set(arg_INCLUDES ${own_includes})
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}" ${arg_INCLUDES})
  target_include_directories(${name} SYSTEM PUBLIC ${system_includes})
  target_compile_definitions(${name} PUBLIC ${arg_DEFINES})
  target_link_libraries(${name} PUBLIC ${arg_DEPS})
  if(KELVARO_ASSERTS_EVERYWHERE)
    add_library(${name}_checked ALIAS ${name})
    return()
  endif()
  set(checked_deps)
  foreach(dep ${arg_DEPS})
    if(TARGET ${dep}_checked)
      list(APPEND checked_deps ${dep}_checked)
    else()
      list(APPEND checked_deps ${dep})
    endif()
  endforeach()
  add_library(${name}_checked STATIC EXCLUDE_FROM_ALL ${arg_SOURCES})
  target_include_directories(${name}_checked PUBLIC "${PROJECT_SOURCE_DIR}" ${arg_INCLUDES})
  target_include_directories(${name}_checked SYSTEM PUBLIC ${system_includes})
  target_compile_definitions(${name}_checked PUBLIC ${arg_DEFINES})
  target_compile_options(${name}_checked PUBLIC -UNDEBUG)
  target_link_libraries(${name}_checked PUBLIC ${checked_deps})
endfunction()

# kelvaro_library(NAME DIR [DEPS lib...] [INCLUDES dir...] [DEFINES def...]): kelvaro_static_library
# of every .cpp in DIR (not below it), except files named main.cpp.
function(kelvaro_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    set(srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  kelvaro_static_library(${name} SOURCES ${srcs} ${ARGN})
endfunction()

# kelvaro_test_paths(TARGET): the folders a test program finds its sources, build, assets, test
# data and programs in, compiled in.
function(kelvaro_test_paths name)
  target_compile_definitions(${name} PRIVATE
    KELVARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KELVARO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KELVARO_TEST_ASSET_DIR="${KELVARO_ASSET_DIR}"
    KELVARO_TEST_DATA_DIR="${KELVARO_TEST_DATA}"
    KELVARO_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endfunction()

# kelvaro_test(NAME DIR LIBS...): one GoogleTest binary of every *_test.cpp in DIR, registered
# with CTest test by test. Tests run from the build folder with KELVARO_ASSET_DIR and
# KELVARO_SOURCE_DIR set, so fixtures and assets are found from anywhere.
function(kelvaro_test name dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  kelvaro_test_paths(${name})
  add_dependencies(${name} kelvaro_assets)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES FIXTURES_REQUIRED test_data
    ENVIRONMENT "KELVARO_SOURCE_DIR=${PROJECT_SOURCE_DIR};KELVARO_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# kelvaro_qt_test(SOURCE [ONE_SCREEN]): one Qt Test program of SOURCE over the pages built with
# their assertions on (frontend_ui_checked) and the shared Qt test support (kelvaro_qt_test_support,
# built once), registered with CTest on the offscreen platform at 1920x1080 and at 1366x768 (only
# the first with ONE_SCREEN). The asset folder, the console programs and the test data are set as
# for the GoogleTest programs.
function(kelvaro_qt_test src)
  if(NOT TARGET kelvaro_qt_test_support)
    file(GLOB support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/frontend/support/*.cpp")
    add_library(kelvaro_qt_test_support STATIC ${support})
    set_target_properties(kelvaro_qt_test_support PROPERTIES AUTOMOC ON)
    target_link_libraries(kelvaro_qt_test_support PUBLIC frontend_ui_checked Qt6::Test)
    target_include_directories(kelvaro_qt_test_support PUBLIC "${PROJECT_SOURCE_DIR}/tests"
                               "${PROJECT_SOURCE_DIR}/tests/frontend")
    kelvaro_test_paths(kelvaro_qt_test_support)
  endif()
  get_filename_component(name "${src}" NAME_WE)
  add_executable(${name} "${src}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE kelvaro_qt_test_support)
  kelvaro_test_paths(${name})
  add_dependencies(${name} kelvaro_assets KelvaroCore KelvaroEstimator)
  set(screens 1920x1080 1366x768)
  if("ONE_SCREEN" IN_LIST ARGN)
    set(screens 1920x1080)
  endif()
  foreach(screen ${screens})
    set(config "${PROJECT_SOURCE_DIR}/tests/support/screens/${screen}.json")
    add_test(NAME ${name}_${screen} COMMAND ${name})
    set_tests_properties(${name}_${screen} PROPERTIES
      FIXTURES_REQUIRED test_data
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${config};QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu;KELVARO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
