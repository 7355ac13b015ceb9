# Shared compile settings for every target of the project.
add_library(saveedit_warnings INTERFACE)
if(MSVC)
  target_compile_options(saveedit_warnings INTERFACE /W4 $<$<BOOL:${SAVEEDIT_WERROR}>:/WX>)
else()
  target_compile_options(saveedit_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wformat=2
    $<$<BOOL:${SAVEEDIT_WERROR}>:-Werror>)
endif()

# saveedit_library(NAME SOURCES... [LINK libs...])
# One static library per folder; the folder's parent is on the include path so
# that headers are included as "rtl/ansistring.h", "savecore/qorfileio.h".
function(saveedit_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE saveedit_warnings)
endfunction()

# saveedit_split_debug(TARGET): on Windows the program's debug information
# goes beside it, into NAME.exe.debug, which a debugger finds through the
# link the program keeps: the program itself is a tenth of the size, and
# Windows (Wine all the more) loads it faster at every start. objcopy writes
# the time stamp of SOURCE_DATE_EPOCH into what it writes; 0 is the one the
# linker leaves (cmake/Reproducible.cmake), the same for every build.
function(saveedit_split_debug target)
  if(NOT WIN32)
    return()
  endif()
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${objcopy} --strip-debug --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Debug information of $<TARGET_FILE_NAME:${target}> beside it")
endfunction()

# saveedit_windows_resources(TARGET): the program's resources/TARGET.rc (its
# icon, manifest and version) on Windows. The resource compiler reports no
# dependencies, so the files it takes in are named here: a new version or
# manifest makes the resources again.
function(saveedit_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  set(rc ${PROJECT_SOURCE_DIR}/resources/${target}.rc)
  target_sources(${target} PRIVATE ${rc})
  target_include_directories(${target} PRIVATE ${SAVEEDIT_WIN32_GENERATED})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${SAVEEDIT_WIN32_GENERATED}/${target}.manifest;${SAVEEDIT_WIN32_GENERATED}/saveedit_version.h;${PROJECT_SOURCE_DIR}/resources/win32/versioninfo.rc;${PROJECT_SOURCE_DIR}/resources/saveedit.ico")
endfunction()
