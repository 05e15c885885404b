# The component settings reach a fresh program folder, and a clerk's own settings are
# never written over by a later build.
#
#   cmake -DSCRIPT=InstallIfAbsent.cmake -DSOURCE=Tabulor.ini -DWORK=dir -P SettingsInstallTest.cmake
macro(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}")
  endif()
endmacro()

function(install out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DTARGET=${WORK}/home/Tabulor.ini -P ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  check("installing the settings failed: ${err}" rc EQUAL 0)
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

install(first)
file(SHA256 ${SOURCE} source_hash)
file(SHA256 ${WORK}/home/Tabulor.ini installed_hash)
check("a fresh program folder did not get the settings" installed_hash STREQUAL source_hash)

file(STRINGS ${SOURCE} password_line REGEX "^Password=")
string(REGEX REPLACE "^Password=" "" password "${password_line}")
check("the delivered password is not eight digits" password MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
string(FIND "${first}" "${password}" shown)
check("installing printed the password" shown EQUAL -1)

file(WRITE ${WORK}/home/Tabulor.ini "[Protect]\nPassword=24681357\n")
file(SHA256 ${WORK}/home/Tabulor.ini changed_hash)
install(second)
file(SHA256 ${WORK}/home/Tabulor.ini after_hash)
check("a later build replaced the clerk's settings" after_hash STREQUAL changed_hash)
check("nothing is left beside the settings" NOT EXISTS ${WORK}/home/Tabulor.ini.installing)
