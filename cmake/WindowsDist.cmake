# The Windows zip (make windows-dist, or the target windows_dist of the
# Windows build): saveedit-<version>-win32.zip in the build folder, with the
# two programs stripped of their debug information, the help file beside
# them as the editor looks for it, a Japanese readme.txt, LICENSE.txt and
# NOTICES.txt with the notices of the compiler's runtime that the static
# link puts into the programs. Everything lies at the top of the zip, so
# that Explorer's "Extract All" gives one folder.
set(dist_name saveedit-${PROJECT_VERSION}-win32)
set(dist_dir ${CMAKE_BINARY_DIR}/${dist_name})
set(dist_zip ${CMAKE_BINARY_DIR}/${dist_name}.zip)
set(dist_files saveedit.exe savetool.exe saveedit.HLP readme.txt LICENSE.txt NOTICES.txt)
# The copyright files of the cross compiler's Debian packages.
set(gcc_copyright /usr/share/doc/gcc-mingw-w64-base/copyright)
set(mingw_copyright /usr/share/doc/mingw-w64-common/copyright)
set(gpl3 /usr/share/common-licenses/GPL-3)

find_program(SAVEEDIT_ZIP zip)
find_program(SAVEEDIT_PYTHON3 python3)
set(missing "")
foreach(need SAVEEDIT_ZIP SAVEEDIT_PYTHON3 CMAKE_STRIP)
  if(NOT ${need})
    list(APPEND missing ${need})
  endif()
endforeach()
foreach(file ${gcc_copyright} ${mingw_copyright} ${gpl3})
  if(NOT EXISTS ${file})
    list(APPEND missing ${file})
  endif()
endforeach()

if(missing)
  add_custom_target(windows_dist
    COMMAND ${CMAKE_COMMAND} -E echo "windows_dist: missing ${missing} (scripts/setup-deps.sh installs them)"
    COMMAND ${CMAKE_COMMAND} -E false)
else()
  set(text_sources ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/resources/win32/readme.txt)
  add_custom_command(OUTPUT ${dist_zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist_dir} ${dist_zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_dir}
    COMMAND ${CMAKE_STRIP} --strip-debug -o ${dist_dir}/saveedit.exe $<TARGET_FILE:saveedit>
    COMMAND ${CMAKE_STRIP} --strip-debug -o ${dist_dir}/savetool.exe $<TARGET_FILE:savetool>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/saveedit.HLP.html ${dist_dir}/saveedit.HLP
    COMMAND ${SAVEEDIT_PYTHON3} ${PROJECT_SOURCE_DIR}/resources/win32/distfiles.py ${dist_dir} ${PROJECT_VERSION}
            ${CMAKE_CXX_COMPILER_VERSION} ${text_sources} ${gcc_copyright} ${mingw_copyright} ${gpl3}
    COMMAND ${CMAKE_COMMAND} -E chdir ${dist_dir} ${SAVEEDIT_ZIP} -q -X -D ${dist_zip} ${dist_files}
    DEPENDS saveedit savetool ${PROJECT_SOURCE_DIR}/resources/saveedit.HLP.html ${text_sources}
            ${PROJECT_SOURCE_DIR}/resources/win32/distfiles.py
    COMMENT "Windows zip ${dist_name}.zip")
  add_custom_target(windows_dist DEPENDS ${dist_zip})
endif()
