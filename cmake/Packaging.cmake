# The Debian package (make deb, or cpack -G DEB in the build folder): the
# install tree under /usr, stripped; the libraries it needs are found by
# dpkg-shlibdeps, and the window fonts are named as well because the program
# only looks them up by name at run time. Maintainer and homepage are set
# when configuring (SAVEEDIT_MAINTAINER, SAVEEDIT_HOMEPAGE in resources/).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME saveedit)
set(CPACK_PACKAGE_VENDOR "The saveedit authors")
set(CPACK_PACKAGE_CONTACT "${SAVEEDIT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SAVEEDIT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SAVEEDIT_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the character statistics in a savedata.dat save file")
set(CPACK_PACKAGE_DESCRIPTION [[
A small desktop editor for the save file savedata.dat of a Japanese
role-playing game: pick a save slot and a character, change seven
statistics in range-checked boxes and write the file back. A backup
(savedata.BAK) is made before every write, every other byte stays as it
was, and a save either completes or leaves the old file whole. The
interface is Japanese.
The command-line companion savetool reads and changes the same
statistics, for scripts.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A stripped install also drops the compilers' notes (.comment), which no
# one needs at run time, as Debian's own packages do.
install(CODE "set(saveedit_objcopy \"${CMAKE_OBJCOPY}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program saveedit savetool)
      execute_process(COMMAND "${saveedit_objcopy}" --remove-section=.comment --remove-section=.note
                              "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}"
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "objcopy could not strip bin/${program}")
      endif()
    endforeach()
  endif()
]])
include(CPack)
