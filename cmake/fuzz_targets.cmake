# The fuzz targets (tests/fuzz/<name>_fuzz.cpp), for their build and for the main build's corpus
# tests. The core ones read and compute only, and link no backend; the screen ones open screens on
# the headless backend.
set(PELORANTIS_FUZZ_CORE_TARGETS parameter_file given_values batch_options)
set(PELORANTIS_FUZZ_SCREEN_TARGETS help_viewer data_viewer screen_strips)
set(PELORANTIS_FUZZ_TARGETS ${PELORANTIS_FUZZ_CORE_TARGETS} ${PELORANTIS_FUZZ_SCREEN_TARGETS})
