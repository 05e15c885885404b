# Puts the database template into a program folder that has no database yet.
#
#   cmake -DTEMPLATE=built.db -DTARGET=folder/Quenbase.db -DSTAMP=file -P InstallDatabase.cmake
#
# An existing database is never written over: it holds the clerk's units and
# candidates. STAMP remembers which template was installed, so that a newer one
# left uninstalled can be pointed out.
foreach(var TEMPLATE TARGET STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallDatabase.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${TEMPLATE}")
  message(FATAL_ERROR "The database template ${TEMPLATE} does not exist")
endif()

file(SHA256 "${TEMPLATE}" template_hash)
if(NOT EXISTS "${TARGET}")
  get_filename_component(target_dir "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${target_dir}")
  # Copy beside, then rename: a broken copy never stands as the database.
  file(COPY_FILE "${TEMPLATE}" "${TARGET}.installing")
  file(RENAME "${TARGET}.installing" "${TARGET}")
  file(WRITE "${STAMP}" "${template_hash}\n")
  message(STATUS "Installed a new database: ${TARGET}")
  return()
endif()

set(installed_hash "")
if(EXISTS "${STAMP}")
  file(STRINGS "${STAMP}" installed_hash LIMIT_COUNT 1)
endif()
if(NOT installed_hash STREQUAL template_hash)
  message(NOTICE
    "The database template ${TEMPLATE} was not installed: ${TARGET} already exists and holds "
    "the data entered so far, so it is kept as it is. For a fresh database, delete ${TARGET} and build again.")
endif()
