# The Windows savetool under Wine on a save file with a Japanese name, which
# must reach the file through the command line: Wine's ANSI code page here
# (1252) cannot hold it. Run with -DRUN=<emulator, '|'-separated>
# -DSAVETOOL=<exe> -DDIR=<scratch folder>.
string(REPLACE "|" ";" run "${RUN}")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
file(WRITE "${DIR}/セーブ.dat" "")

execute_process(COMMAND ${run} ${SAVETOOL} set セーブ.dat --slot 1 --char 1 --level 2
  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "セーブ\\.BAK")
  message(FATAL_ERROR "savetool set gave ${rc}:\n${out}\n${err}")
endif()
if(NOT EXISTS "${DIR}/セーブ.BAK")
  message(FATAL_ERROR "no backup セーブ.BAK")
endif()
file(READ "${DIR}/セーブ.dat" level OFFSET 176 LIMIT 1 HEX)
if(NOT level STREQUAL "02")
  message(FATAL_ERROR "Level byte is '${level}', not 02")
endif()

# The backup history (in the prefix's %LOCALAPPDATA%, which Wine sets
# itself): its newest copy is the empty file the set replaced.
execute_process(COMMAND ${run} ${SAVETOOL} backups セーブ.dat
  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "saveedit.backups.[0-9a-f]+\n" OR NOT out MATCHES "\n +1  [0-9-]+  [^\n]+ 0 +1\n")
  message(FATAL_ERROR "savetool backups gave ${rc}:\n${out}\n${err}")
endif()
execute_process(COMMAND ${run} ${SAVETOOL} restore セーブ.dat --from 1
  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(SIZE "${DIR}/セーブ.dat" size)
if(NOT rc EQUAL 0 OR NOT size EQUAL 0 OR NOT out MATCHES "before the restore is in the backup history")
  message(FATAL_ERROR "savetool restore --from 1 gave ${rc} and a file of ${size} bytes:\n${out}\n${err}")
endif()
execute_process(COMMAND ${run} ${SAVETOOL} set セーブ.dat --slot 1 --char 1 --level 2
  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)

execute_process(COMMAND ${run} ${SAVETOOL} show セーブ.dat --slot 1 --char 1
  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "ザンベルク +2 ")
  message(FATAL_ERROR "savetool show gave ${rc}:\n${out}\n${err}")
endif()

# A save file reached through a symbolic link of the host file system (Wine
# shows it as a plain file): the file it points to gets the new content and
# the link stays a link.
file(WRITE "${DIR}/real.dat" "")
file(CREATE_LINK real.dat "${DIR}/リンク.dat" SYMBOLIC)
execute_process(COMMAND ${run} ${SAVETOOL} set リンク.dat --slot 1 --char 1 --level 3
  WORKING_DIRECTORY "${DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "savetool set through a link gave ${rc}:\n${out}\n${err}")
endif()
if(NOT IS_SYMLINK "${DIR}/リンク.dat" OR NOT EXISTS "${DIR}/real.dat")
  message(FATAL_ERROR "the link was replaced instead of the file it points to")
endif()
file(READ "${DIR}/real.dat" level OFFSET 176 LIMIT 1 HEX)
if(NOT level STREQUAL "03")
  message(FATAL_ERROR "Level byte of the linked file is '${level}', not 03")
endif()
