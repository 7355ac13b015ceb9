# Release builds get the hardening Debian builds its own packages with: the
# stack protector, _FORTIFY_SOURCE, format-string checks, RELRO with
# immediate binding (BIND_NOW), in position-independent executables.
# dpkg-buildflags says which flags those are on this machine; optimisation
# and debug information stay the build type's. Its maps of the build path
# (fixfilepath, fixdebugpath) are left out: they map the folder it is run in,
# which is no folder of the build; cmake/Reproducible.cmake maps the source
# and build folders instead, in every build. The Windows build and the
# sanitizer and fuzz builds (Debug, or clang's own instrumentation) go
# without: _FORTIFY_SOURCE needs an optimised build and the sanitizers
# replace what it checks.
option(SAVEEDIT_HARDENING "Build Release and RelWithDebInfo with the distribution's hardening flags" ON)
if(SAVEEDIT_HARDENING AND NOT WIN32 AND NOT SAVEEDIT_SANITIZE AND NOT SAVEEDIT_FUZZ)
  find_program(SAVEEDIT_DPKG_BUILDFLAGS dpkg-buildflags)
  if(SAVEEDIT_DPKG_BUILDFLAGS)
    set(release_configs Release,RelWithDebInfo,MinSizeRel)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env
                "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
                "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${SAVEEDIT_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      foreach(flag IN LISTS flags)
        if(kind STREQUAL "LDFLAGS")
          add_link_options("$<$<CONFIG:${release_configs}>:${flag}>")
        else()
          add_compile_options("$<$<CONFIG:${release_configs}>:${flag}>")
        endif()
      endforeach()
    endforeach()
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  else()
    message(WARNING "dpkg-buildflags is missing, so release builds are not hardened (scripts/setup-deps.sh installs dpkg-dev)")
  endif()
endif()
