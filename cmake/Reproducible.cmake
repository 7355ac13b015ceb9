# Builds that give the same bytes wherever and whenever they run: two clones
# of one commit, in folders of different names, built on different days,
# make the same programs, the same Debian packages and the same Windows zip,
# installer and source tarball (scripts/reproducible.sh proves it).
#
# - Paths: the compilers write the source folder as "." and the build
#   folder as "build" into the programs and their debug information
#   (__FILE__ in assertions, DW_AT_comp_dir), whatever their real names.
#   The build folder's map comes last, so that it wins for a build folder
#   inside the source folder.
# - Time: SAVEEDIT_SOURCE_DATE_EPOCH is the time of the release, in seconds
#   since 1970: SOURCE_DATE_EPOCH from the environment when it is set (as a
#   distribution's build sets it), otherwise the time of the last commit,
#   otherwise that of the source tarball (the file .source-date-epoch that
#   `make dist` adds), otherwise midnight (UTC) of the newest date in NEWS.
#   Every file of a package and of a zip gets that time; the Windows
#   programs get no link time at all.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# Days from 1970-01-01 to YEAR-MONTH-DAY in the proleptic Gregorian calendar.
function(saveedit_days_from_civil year month day out)
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR mp "(${month} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(SAVEEDIT_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(epoch_from "SOURCE_DATE_EPOCH")
else()
  find_package(Git QUIET)
  set(epoch_from "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE SAVEEDIT_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE failed)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute --git-path logs/HEAD
                    OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND SAVEEDIT_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
      set(epoch_from "the last commit")
      # A new commit or checkout configures the build again.
      if(EXISTS "${head_log}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
      endif()
    endif()
  endif()
  if(NOT epoch_from AND EXISTS ${PROJECT_SOURCE_DIR}/.source-date-epoch)
    file(STRINGS ${PROJECT_SOURCE_DIR}/.source-date-epoch SAVEEDIT_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
    set(epoch_from ".source-date-epoch")
  endif()
  if(NOT epoch_from)
    file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS heading REGEX "^saveedit [0-9]" LIMIT_COUNT 1)
    string(REGEX MATCH "\\(([0-9]+)-([0-9]+)-([0-9]+)\\)" date "${heading}")
    saveedit_days_from_civil(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} days)
    math(EXPR SAVEEDIT_SOURCE_DATE_EPOCH "${days} * 86400")
    set(epoch_from "the date in NEWS")
  endif()
endif()
if(NOT SAVEEDIT_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH (from ${epoch_from}) is '${SAVEEDIT_SOURCE_DATE_EPOCH}', not a number of seconds")
endif()
message(STATUS "Release time ${SAVEEDIT_SOURCE_DATE_EPOCH}, from ${epoch_from}")
