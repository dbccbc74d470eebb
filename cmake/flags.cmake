# What every build of the project compiles with (this one, the web page's, the fuzz targets'):
# C++20 without extensions, and the warnings. Include it after project().
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wfloat-conversion)
