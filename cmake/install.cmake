# cmake --install puts the public headers, the layer libraries and a
# package configuration in place: a game says find_package(qel) and links
# qel::qel (or one layer, such as qel::core), which brings SDL2 and the other
# dependencies with it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(DIRECTORY include/qel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ${QEL_LAYERS} qel EXPORT qelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
set(QEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qel)
install(EXPORT qelTargets NAMESPACE qel:: DESTINATION ${QEL_CMAKE_DIR})
configure_package_config_file(cmake/qelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/qelConfig.cmake INSTALL_DESTINATION ${QEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qelConfigVersion.cmake
  VERSION 1.0 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qelConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/qelConfigVersion.cmake DESTINATION ${QEL_CMAKE_DIR})
