# The install: the five libraries, their headers under include/zelvo and a
# CMake package, so that another project writes
#   find_package(Zelvo REQUIRED)
#   target_link_libraries(prog PRIVATE Zelvo::sql)   # or Zelvo::engine, Zelvo::components
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(zelvo_libraries platform engine sql classlib components)
set(zelvo_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Zelvo)

# Sanitizer-built libraries need the sanitizer runtimes in whatever links them.
if(ZELVO_SANITIZE)
  target_link_options(platform INTERFACE -fsanitize=address,undefined)
endif()

install(TARGETS ${zelvo_libraries} EXPORT ZelvoTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(folder IN LISTS zelvo_libraries)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelvo
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT ZelvoTargets NAMESPACE Zelvo:: DESTINATION ${zelvo_package_dir})

file(WRITE ${PROJECT_BINARY_DIR}/ZelvoConfig.cmake
     "include(\${CMAKE_CURRENT_LIST_DIR}/ZelvoTargets.cmake)\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZelvoConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZelvoConfig.cmake ${PROJECT_BINARY_DIR}/ZelvoConfigVersion.cmake
        DESTINATION ${zelvo_package_dir})
