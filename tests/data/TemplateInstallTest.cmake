# A rebuild after a seed change must leave a program folder's database, photos
# and browse options byte-identical, and say why the new template was not installed.
#
#   cmake -DBUILDER=dbbuilder -DDATA=source/data -DINSTALL_SCRIPT=InstallDatabase.cmake -DWORK=dir -P ...
# check("what went wrong" CONDITION...)
macro(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${message}")
  endif()
endmacro()

function(install_template template out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${template} -DTARGET=${WORK}/home/Quenbase.db
            -DSTAMP=${WORK}/stamp -P ${INSTALL_SCRIPT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing ${template} failed: ${err}")
  endif()
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(build_template seed_dir out)
  execute_process(COMMAND ${BUILDER} ${DATA}/schema.sql ${seed_dir} ${out} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building ${out} failed: ${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home/QuenPhotos)

# First build: a fresh program folder gets the template.
build_template(${DATA}/seed ${WORK}/first.db)
install_template(${WORK}/first.db out)
file(SHA256 ${WORK}/first.db first_hash)
file(SHA256 ${WORK}/home/Quenbase.db installed_hash)
check("a fresh program folder did not get the template" installed_hash STREQUAL first_hash)

# The clerk works: the database changes, a photo and the browse options appear.
file(APPEND ${WORK}/home/Quenbase.db "clerk's data")
file(WRITE ${WORK}/home/QuenPhotos/photo.jpg "photo")
file(WRITE ${WORK}/home/PersonList.Ini "[Person]\nListType=2\n")
file(SHA256 ${WORK}/home/Quenbase.db worked_hash)

# A seed file changes and the template is built again.
file(COPY ${DATA}/seed/ DESTINATION ${WORK}/seed)
file(READ ${WORK}/seed/Version.csv version)
string(REPLACE "V1.0" "V9.9" version "${version}")
file(WRITE ${WORK}/seed/Version.csv "${version}")
build_template(${WORK}/seed ${WORK}/second.db)
file(SHA256 ${WORK}/second.db second_hash)
check("the changed seed did not change the template" NOT second_hash STREQUAL first_hash)

install_template(${WORK}/second.db out)
file(SHA256 ${WORK}/home/Quenbase.db after_hash)
check("the second build replaced the program folder's database" after_hash STREQUAL worked_hash)
file(READ ${WORK}/home/QuenPhotos/photo.jpg photo)
check("the second build touched the photos" photo STREQUAL "photo")
file(READ ${WORK}/home/PersonList.Ini ini)
check("the second build touched PersonList.Ini" ini MATCHES "ListType=2")
string(FIND "${out}" "delete ${WORK}/home/Quenbase.db" hint)
check("the build did not say which file to delete for a fresh database: ${out}" NOT hint EQUAL -1)

# Deleting the database brings the new template in.
file(REMOVE ${WORK}/home/Quenbase.db)
install_template(${WORK}/second.db out)
file(SHA256 ${WORK}/home/Quenbase.db fresh_hash)
check("a deleted database was not replaced by the new template" fresh_hash STREQUAL second_hash)
file(REMOVE_RECURSE ${WORK})
