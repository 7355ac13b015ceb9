# What Windows players download (make windows-dist, or the target
# windows_dist of the Windows build), in the build folder:
#   saveedit-<version>-win32.zip        the two programs, stripped, the help
#       file beside them as the editor looks for it, savetool's JSON Schema,
#       a Japanese readme.txt, LICENSE.txt and NOTICES.txt with the notices
#       of the compiler's runtime that the static link puts into the
#       programs. Everything lies at the top of the zip, so that Explorer's
#       "Extract All" gives one folder.
#   saveedit-<version>-win32-debug.zip  the programs' debug files, which the
#       programs name (.gnu_debuglink) for a debugger.
#   saveedit-<version>-win32-setup.exe  the same files as the zip in a
#       per-user installer made by NSIS (resources/win32/installer.nsi).
# Every file, in the zips and in the installer, has the release time
# (SAVEEDIT_SOURCE_DATE_EPOCH), the programs carry it as their time stamp,
# and the zips hold their members in a fixed order with no extra fields, so
# that the same sources give the same bytes.
set(dist_name saveedit-${PROJECT_VERSION}-win32)
set(dist_dir ${CMAKE_BINARY_DIR}/${dist_name})
set(debug_dir ${CMAKE_BINARY_DIR}/${dist_name}-debug)
set(dist_zip ${CMAKE_BINARY_DIR}/${dist_name}.zip)
set(debug_zip ${CMAKE_BINARY_DIR}/${dist_name}-debug.zip)
set(setup_exe ${CMAKE_BINARY_DIR}/${dist_name}-setup.exe)
set(dist_files saveedit.exe savetool.exe saveedit.HLP savetool.schema.json readme.txt LICENSE.txt NOTICES.txt)
set(debug_files saveedit.exe.debug savetool.exe.debug)
# The copyright files of the cross compiler's Debian packages.
set(gcc_copyright /usr/share/doc/gcc-mingw-w64-base/copyright)
set(mingw_copyright /usr/share/doc/mingw-w64-common/copyright)
set(gpl3 /usr/share/common-licenses/GPL-3)

find_program(SAVEEDIT_ZIP zip)
find_program(SAVEEDIT_PYTHON3 python3)
find_program(SAVEEDIT_TOUCH touch)
find_program(SAVEEDIT_CHMOD chmod)
find_program(SAVEEDIT_MAKENSIS makensis)
set(missing "")
foreach(need SAVEEDIT_ZIP SAVEEDIT_PYTHON3 SAVEEDIT_TOUCH SAVEEDIT_CHMOD SAVEEDIT_MAKENSIS CMAKE_STRIP)
  if(NOT ${need})
    list(APPEND missing ${need})
  endif()
endforeach()
foreach(file ${gcc_copyright} ${mingw_copyright} ${gpl3})
  if(NOT EXISTS ${file})
    list(APPEND missing ${file})
  endif()
endforeach()

# The compiler's exact version: the cross compiler calls itself 12.0.0 (its
# version is "12-posix"), so the version is its Debian package's.
set(compiler_version ${CMAKE_CXX_COMPILER_VERSION})
find_program(SAVEEDIT_DPKG_QUERY dpkg-query)
if(SAVEEDIT_DPKG_QUERY)
  file(REAL_PATH ${CMAKE_CXX_COMPILER} compiler)
  execute_process(COMMAND ${SAVEEDIT_DPKG_QUERY} -S ${compiler} OUTPUT_VARIABLE owner ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  if(owner)
    execute_process(COMMAND ${SAVEEDIT_DPKG_QUERY} -W -f=\${Version} ${owner} OUTPUT_VARIABLE package_version
                    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(package_version MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)")
      set(compiler_version "${CMAKE_MATCH_1} (Debian's ${owner} ${package_version})")
    endif()
  endif()
endif()

if(missing)
  add_custom_target(windows_dist
    COMMAND ${CMAKE_COMMAND} -E echo "windows_dist: missing ${missing} (scripts/setup-deps.sh installs them)"
    COMMAND ${CMAKE_COMMAND} -E false)
else()
  set(epoch ${SAVEEDIT_SOURCE_DATE_EPOCH})
  set(release_time ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} TZ=UTC)
  set(text_sources ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/resources/win32/readme.txt)
  set(installer ${PROJECT_SOURCE_DIR}/resources/win32/installer.nsi)
  set(copies "")
  foreach(program saveedit savetool)
    list(APPEND copies
      COMMAND ${release_time} ${CMAKE_STRIP} --strip-all -o ${dist_dir}/${program}.exe $<TARGET_FILE:${program}>
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}>.debug ${debug_dir}/${program}.exe.debug)
  endforeach()
  add_custom_command(OUTPUT ${dist_zip} ${debug_zip} ${setup_exe}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist_dir} ${debug_dir} ${dist_zip} ${debug_zip} ${setup_exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_dir} ${debug_dir}
    ${copies}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/saveedit.HLP.html ${dist_dir}/saveedit.HLP
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/savetool.schema.json ${dist_dir}
    COMMAND ${SAVEEDIT_PYTHON3} ${PROJECT_SOURCE_DIR}/resources/win32/distfiles.py ${dist_dir} ${PROJECT_VERSION}
            "${compiler_version}" ${text_sources} ${gcc_copyright} ${mingw_copyright} ${gpl3}
    # The modes too are the same whatever the umask.
    COMMAND ${CMAKE_COMMAND} -E chdir ${dist_dir} ${SAVEEDIT_CHMOD} 0644 ${dist_files}
    COMMAND ${CMAKE_COMMAND} -E chdir ${dist_dir} ${SAVEEDIT_CHMOD} 0755 saveedit.exe savetool.exe
    COMMAND ${CMAKE_COMMAND} -E chdir ${debug_dir} ${SAVEEDIT_CHMOD} 0644 ${debug_files}
    COMMAND ${SAVEEDIT_TOUCH} -d @${epoch} ${dist_dir} ${debug_dir}
    COMMAND ${CMAKE_COMMAND} -E chdir ${dist_dir} ${SAVEEDIT_TOUCH} -d @${epoch} ${dist_files}
    COMMAND ${CMAKE_COMMAND} -E chdir ${debug_dir} ${SAVEEDIT_TOUCH} -d @${epoch} ${debug_files}
    COMMAND ${CMAKE_COMMAND} -E chdir ${dist_dir} ${release_time} ${SAVEEDIT_ZIP} -q -X -D ${dist_zip} ${dist_files}
    COMMAND ${CMAKE_COMMAND} -E chdir ${debug_dir} ${release_time} ${SAVEEDIT_ZIP} -q -X -D ${debug_zip} ${debug_files}
    COMMAND ${release_time} ${SAVEEDIT_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
            -DDIST=${dist_dir} -DICON=${PROJECT_SOURCE_DIR}/resources/saveedit.ico -DOUTFILE=${setup_exe} ${installer}
    DEPENDS saveedit savetool ${PROJECT_SOURCE_DIR}/resources/saveedit.HLP.html
            ${PROJECT_SOURCE_DIR}/resources/savetool.schema.json ${text_sources} ${installer}
            ${PROJECT_SOURCE_DIR}/resources/win32/distfiles.py
    COMMENT "Windows zips and installer ${dist_name}"
    VERBATIM)
  add_custom_target(windows_dist DEPENDS ${dist_zip} ${debug_zip} ${setup_exe})
endif()
