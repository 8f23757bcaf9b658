# GCC 12 at -O2 warns of overlaps, out-of-bounds reads and writes inside the
# standard library's own string, vector and map code once the tests inline it
# (-Wrestrict, -Warray-bounds, -Wstringop-overflow, -Wstringop-overread over
# sizes near 2^63 that no path can reach): known false alarms of that
# compiler. They are silenced for the tests' own files alone; the libraries
# and the program keep every warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()
