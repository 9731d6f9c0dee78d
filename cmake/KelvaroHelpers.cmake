# kelvaro_library(NAME DIR [DEPS ...]): a static library of every .cpp in DIR (not below it),
# except files named main.cpp.
function(kelvaro_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    set(srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARGN})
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

# kelvaro_qt_test(SOURCE [ONE_SCREEN]): one Qt Test program of SOURCE (and the shared Qt test
# support), registered with CTest on the offscreen platform at 1920x1080 and at 1366x768 (only
# the first with ONE_SCREEN). The asset folder, the console programs and the test data are set as
# for the GoogleTest programs.
function(kelvaro_qt_test src)
  get_filename_component(name "${src}" NAME_WE)
  file(GLOB support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/frontend_ui/support/*.cpp")
  add_executable(${name} "${src}" ${support})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE frontend_ui Qt6::Test)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tests/frontend_ui")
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
