# Installation: the public header (include/x86dec.h), the static and the shared library, x86dis, a CMake
# package (find_package(x86dec) gives x86dec::x86dec and x86dec::x86dec_static) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

foreach(library x86dec_static x86dec_shared)
  target_include_directories(${library} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
set_target_properties(x86dec_shared PROPERTIES EXPORT_NAME x86dec)
set_target_properties(x86dec_static PROPERTIES EXPORT_NAME x86dec_static)

install(TARGETS x86dec_static x86dec_shared EXPORT x86decTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS x86dis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/engine/core/x86dec.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(X86DEC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/x86dec)
install(EXPORT x86decTargets NAMESPACE x86dec:: DESTINATION ${X86DEC_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/x86decConfig.cmake.in
  ${PROJECT_BINARY_DIR}/x86decConfig.cmake INSTALL_DESTINATION ${X86DEC_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/x86decConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/x86decConfig.cmake ${PROJECT_BINARY_DIR}/x86decConfigVersion.cmake
  DESTINATION ${X86DEC_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so the tree can be installed anywhere
# (cmake --install build --prefix DIR).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(X86DEC_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(X86DEC_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH X86DEC_PC_UP "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" X86DEC_PC_UP "${X86DEC_PC_UP}")
  set(X86DEC_PC_PREFIX "\${pcfiledir}/${X86DEC_PC_UP}")
  set(X86DEC_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(X86DEC_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(X86DEC_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/x86dec.pc.in ${PROJECT_BINARY_DIR}/x86dec.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/x86dec.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
