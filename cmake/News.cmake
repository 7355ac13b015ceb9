# The release notes in NEWS, kept once and turned into what each kind of
# package expects: a Debian changelog and the AppStream metadata's releases.
#
# NEWS holds one entry per release, newest first:
#
#   saveedit 1.0.0 (2026-12-20)
#
#     * One change, continued on lines
#       indented by four blanks.
#
# saveedit_news(NEWS_FILE MAINTAINER CHANGELOG_VAR RELEASES_VAR NEWEST_VAR DATE_VAR)
# sets CHANGELOG_VAR to the Debian changelog (signed by MAINTAINER, "Name
# <address>"), RELEASES_VAR to the <release> elements, NEWEST_VAR to the
# newest version and DATE_VAR to its date (YYYY-MM-DD).

# The English day of the week of YEAR-MONTH-DAY (Zeller's congruence).
function(saveedit_weekday year month day out)
  math(EXPR m "${month}")
  math(EXPR y "${year}")
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR h "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(saveedit_xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(saveedit_news news_file maintainer changelog_var releases_var newest_var date_var)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  file(STRINGS ${news_file} lines ENCODING UTF-8)
  set(changelog "")
  set(releases "")
  set(newest "")
  set(open_entry FALSE)
  set(items "")
  # A sentinel heading closes the last entry.
  list(APPEND lines "saveedit 0 (0000-00-00)")
  foreach(line IN LISTS lines)
    if(line MATCHES "^saveedit ([^ ]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      set(month ${CMAKE_MATCH_3})
      set(day ${CMAKE_MATCH_4})
      if(open_entry)
        string(APPEND changelog "\n -- ${maintainer}  ${entry_date}\n\n")
        string(APPEND releases "      </ul></description>\n    </release>\n")
      endif()
      if(version STREQUAL "0")
        break()
      endif()
      if(newest STREQUAL "")
        set(newest ${version})
        set(newest_date ${year}-${month}-${day})
      endif()
      saveedit_weekday(${year} ${month} ${day} weekday)
      math(EXPR month_index "${month} - 1")
      list(GET months ${month_index} month_name)
      set(entry_date "${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000")
      string(APPEND changelog "saveedit (${version}) unstable; urgency=medium\n\n")
      string(APPEND releases "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
                             "      <description><ul>\n")
      set(open_entry TRUE)
    elseif(line MATCHES "^  \\* (.*)$")
      set(text "${CMAKE_MATCH_1}")
      string(APPEND changelog "  * ${text}\n")
      saveedit_xml_text("${text}" text)
      string(APPEND releases "        <li>${text}</li>\n")
    elseif(line MATCHES "^    (.*)$")
      set(text "${CMAKE_MATCH_1}")
      string(APPEND changelog "    ${text}\n")
      # The continuation joins the item it belongs to.
      saveedit_xml_text("${text}" text)
      string(LENGTH "${releases}" length)
      math(EXPR length "${length} - 6")
      string(SUBSTRING "${releases}" 0 ${length} releases)
      string(APPEND releases " ${text}</li>\n")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${news_file}: a line neither a heading, an item nor its continuation: ${line}")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
  set(${changelog_var} "${changelog}" PARENT_SCOPE)
  set(${releases_var} "${releases}" PARENT_SCOPE)
  set(${newest_var} "${newest}" PARENT_SCOPE)
  set(${date_var} "${newest_date}" PARENT_SCOPE)
endfunction()
