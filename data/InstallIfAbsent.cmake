# Puts a settings file into the program folder when it has none.
#
#   cmake -DSOURCE=file -DTARGET=folder/file -P InstallIfAbsent.cmake
#
# An existing file holds the clerk's settings and is never written over. Nothing of the
# file's content is printed.
foreach(var SOURCE TARGET)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallIfAbsent.cmake: ${var} is not set")
  endif()
endforeach()
if(EXISTS "${TARGET}")
  return()
endif()
get_filename_component(target_dir "${TARGET}" DIRECTORY)
file(MAKE_DIRECTORY "${target_dir}")
file(COPY_FILE "${SOURCE}" "${TARGET}.installing")
file(RENAME "${TARGET}.installing" "${TARGET}")
