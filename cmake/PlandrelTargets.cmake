# Shared helpers for plug-in, test and fuzz targets.

# plandrel_compile_quickly(TARGET): in the sanitized tree, a target whose own code the tests spend
# little time in (a test program, the generated binding tables) is compiled without optimisation,
# which halves its compile time under the sanitizers; the code under test keeps -O1.
function(plandrel_compile_quickly target)
  if(PLANDREL_SANITIZE OR PLANDREL_FUZZ)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# plandrel_add_plugin(NAME SOURCES ... LIBS ...): a Qt plug-in (MODULE library) in the plug-in folder.
function(plandrel_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  # A plug-in with an unresolved symbol would only fail when the host loads it: fail the link instead.
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PLANDREL_PLUGIN_DIR}
    PREFIX "lib")
  set_property(GLOBAL APPEND PROPERTY PLANDREL_PLUGINS ${name})
endfunction()

# plandrel_add_gtest(NAME SOURCES ... LIBS ... [ENV k=v ...]): one GoogleTest program, one CTest entry.
# Tests find the bundled and the shared sample data through the environment.
function(plandrel_add_gtest name)
  if(NOT PLANDREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  plandrel_compile_quickly(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "PLANDREL_TESTDATA=${PLANDREL_TESTDATA_DIR};PLANDREL_SAMPLES=${PLANDREL_SAMPLES_DIR};PLANDREL_PLUGIN_DIR=${PLANDREL_PLUGIN_DIR};QT_QPA_PLATFORM=offscreen;TZ=UTC;${T_ENV}")
endfunction()
