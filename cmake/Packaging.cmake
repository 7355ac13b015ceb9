# The Debian packages (make deb, or scripts/debian.sh BUILD_DIR OUT_DIR):
# savetool alone, which needs only the C and C++ libraries, and saveedit,
# the editor with its desktop files, which depends on it; and a -dbgsym
# package of each with the debug information of its program. The script
# lays out each install component under /usr, splits off the debug
# information, finds the libraries with dpkg-shlibdeps and builds each
# package with dpkg-deb, every file at the release time. What it needs from
# the build is written here into BUILD_DIR/debian/: the control fields of
# each package (the maintainer and homepage are set when configuring, in
# resources/) and the release time.
set(SAVEEDIT_HOMEPAGE_FIELD "")
if(SAVEEDIT_HOMEPAGE)
  set(SAVEEDIT_HOMEPAGE_FIELD "Homepage: ${SAVEEDIT_HOMEPAGE}\n")
endif()
foreach(package saveedit savetool)
  configure_file(${PROJECT_SOURCE_DIR}/resources/debian/${package}.control.in
                 ${CMAKE_BINARY_DIR}/debian/${package}.control @ONLY)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/debian/package.env
  "version=${PROJECT_VERSION}\n"
  "source_date_epoch=${SAVEEDIT_SOURCE_DATE_EPOCH}\n"
  "objcopy=${CMAKE_OBJCOPY}\n"
  "strip=${CMAKE_STRIP}\n")

# A stripped install (cmake --install --strip) also drops the compilers'
# notes (.comment), which no one needs at run time, as Debian's own packages
# do.
foreach(program saveedit savetool)
  install(CODE "set(saveedit_objcopy \"${CMAKE_OBJCOPY}\")
    set(saveedit_program \"${CMAKE_INSTALL_BINDIR}/${program}\")" COMPONENT ${program})
  install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
      if(NOT IS_ABSOLUTE "${saveedit_program}")
        set(saveedit_program "${CMAKE_INSTALL_PREFIX}/${saveedit_program}")
      endif()
      execute_process(COMMAND "${saveedit_objcopy}" --remove-section=.comment --remove-section=.note
                              "$ENV{DESTDIR}${saveedit_program}" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "objcopy could not strip ${saveedit_program}")
      endif()
    endif()
  ]] COMPONENT ${program})
endforeach()
