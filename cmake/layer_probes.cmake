# Proof that the layers hold: for each case a one-line source that includes a header from one layer,
# compiled as that layer's own sources are (the same include directories and definitions), in a target
# outside the normal build. The test builds it: an include that points up must fail because the header
# is not found, and nothing else will do; an allowed include must build, which shows that the probes
# themselves see what they should.

# pelorantis_layer_probe(<name> <layer> <header> <QUOTED|ANGLED|INDENTED> <ALLOWED|FORBIDDEN>)
function(pelorantis_layer_probe name layer header form verdict)
  set(target layer_probe_${name})
  set(test layers.${name})
  set(source ${CMAKE_BINARY_DIR}/layer_probes/${name}.cpp)
  if(form STREQUAL "QUOTED")
    set(line "#include \"${header}\"")
  elseif(form STREQUAL "ANGLED")
    set(line "#include <${header}>")
  else()
    set(line "  #  include \"${header}\"")
  endif()
  if(verdict STREQUAL "FORBIDDEN" AND NOT EXISTS ${PELORANTIS_SRC}/${header})
    # Not finding a header that is gone anyway would prove nothing.
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E echo "src/${header} does not exist: probe another")
    set_tests_properties(${test} PROPERTIES WILL_FAIL TRUE)
    return()
  endif()
  file(CONFIGURE OUTPUT ${source} CONTENT "// ${layer} ${verdict}: ${header}\n${line}\n")
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${source})
  # The layer's own view, taken from its target rather than by linking it, so that building a probe
  # builds nothing else.
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:pelorantis_${layer},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:pelorantis_${layer},COMPILE_DEFINITIONS>)
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target})
  # One build at a time in the build tree.
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK build_tree LABELS layers TIMEOUT 120)
  if(verdict STREQUAL "FORBIDDEN")
    string(REPLACE "." "\\." escaped "${header}")
    # gcc: "x.cpp:2:10: fatal error: ui/graphics.hpp: No such file or directory";
    # clang: "x.cpp:2:10: fatal error: 'ui/graphics.hpp' file not found".
    set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION
      "${name}\\.cpp:[0-9]+:[0-9]+: fatal error: (${escaped}: No such file or directory|'${escaped}' file not found)")
  endif()
endfunction()

# Upward (and sideways) includes that must not compile.
pelorantis_layer_probe(core_includes_ui core ui/graphics.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(core_includes_ui_angled core ui/graphics.hpp ANGLED FORBIDDEN)
pelorantis_layer_probe(core_includes_platform core platform/platform.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(base_includes_core base core/run_result.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(base_includes_platform base platform/platform.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(ui_includes_input_model ui platform/input/input.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(postscript_includes_ui postscript ui/graphics.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(postscript_includes_report postscript report/report_text.hpp ANGLED FORBIDDEN)
pelorantis_layer_probe(results_includes_mainscreen results mainscreen/main_screen.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(ui_includes_screens ui screens/help_viewer.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(screens_includes_mainscreen screens mainscreen/main_screen.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(screens_includes_mainscreen_indented screens mainscreen/main_screen.hpp INDENTED FORBIDDEN)
pelorantis_layer_probe(mainscreen_includes_app mainscreen app/program.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(mainscreen_includes_results mainscreen results/run_results.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(program_includes_batch_tool program app/batch.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(headless_includes_ui headless ui/graphics.hpp QUOTED FORBIDDEN)
pelorantis_layer_probe(png_includes_headless png platform/headless/headless.hpp QUOTED FORBIDDEN)

# Includes that point down, in each form: these must build.
pelorantis_layer_probe(core_includes_base core base/indexed_array.hpp QUOTED ALLOWED)
pelorantis_layer_probe(report_includes_core_angled report core/run_result.hpp ANGLED ALLOWED)
pelorantis_layer_probe(screens_includes_platform_indented screens platform/platform.hpp INDENTED ALLOWED)
pelorantis_layer_probe(headless_includes_png headless platform/png/screen_png.hpp QUOTED ALLOWED)
