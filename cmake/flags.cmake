# What every build of the project compiles with (this one, the web page's, the fuzz targets'):
# C++20 without extensions, and the warnings. Include it after project().
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wfloat-conversion)

# g++ 12 at -O3 (a Release build) warns of overlapping copies in "literal" + std::string that cannot
# overlap (GCC bug 105651); with warnings as errors the build would stop on every such line.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
