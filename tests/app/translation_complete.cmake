# The German translation has a finished entry for every text the program
# shows: lupdate takes the sources into a copy of the .ts, as the
# update_translations target does, and lrelease finds nothing unfinished or
# left out in it.
#   cmake -DLUPDATE=... -DLRELEASE=... -DTS=... -DSOURCES=<list file> -DINCLUDE=<dir> -DSCRATCH=<dir> -P translation_complete.cmake

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
get_filename_component(name ${TS} NAME)
file(COPY_FILE ${TS} ${SCRATCH}/${name})
execute_process(
  COMMAND ${LUPDATE} -locations none -no-obsolete -I ${INCLUDE} @${SOURCES} -ts ${SCRATCH}/${name}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed:\n${out}${err}")
endif()
# lupdate warns of a text it cannot give the context the program looks it up
# in (a tr() of a class it does not know).
if(err MATCHES "[Ww]arning|[Cc]annot|lacks Q_OBJECT")
  message(FATAL_ERROR "lupdate found texts it cannot translate:\n${err}")
endif()
execute_process(
  COMMAND ${LRELEASE} ${SCRATCH}/${name} -qm ${SCRATCH}/check.qm
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lrelease failed")
endif()
if(NOT out MATCHES "\\(([0-9]+) finished and 0 unfinished\\)" OR out MATCHES "untranslated")
  # Which ones, by their English text.
  file(READ ${SCRATCH}/${name} ts)
  string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*<translation type=\"unfinished\"" missing "${ts}")
  string(REPLACE ";" "\n" missing "${missing}")
  message(FATAL_ERROR "${name} has texts without a finished translation:\n${missing}")
endif()
