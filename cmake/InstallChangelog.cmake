# Run at install time: the Debian changelog of one package
# (share/doc/PACKAGE/changelog.Debian.gz), one entry for the version being
# built, dated by its commit. Expects PIXORA_PACKAGE, PIXORA_SOURCE_DIR,
# PIXORA_VERSION_FILE, PIXORA_DEBIAN_REVISION, PIXORA_MAINTAINER and PIXORA_BINARY_DIR.
file(READ ${PIXORA_VERSION_FILE} version)
set(commit "")
set(date "")
find_program(git git)
if(git AND EXISTS ${PIXORA_SOURCE_DIR}/.git)
    execute_process(COMMAND ${git} log -1 --format=%H WORKING_DIRECTORY ${PIXORA_SOURCE_DIR}
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${git} log -1 --format=%aD WORKING_DIRECTORY ${PIXORA_SOURCE_DIR}
                    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(date STREQUAL "")
    execute_process(COMMAND date -R OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set(note "Built from the project's sources")
if(NOT commit STREQUAL "")
    set(note "${note}\n    at commit ${commit}")
endif()
set(text "${PIXORA_PACKAGE} (${version}-${PIXORA_DEBIAN_REVISION}) unstable; urgency=medium\n\n  * ${note}.\n\n -- ${PIXORA_MAINTAINER}  ${date}\n")
include(${CMAKE_CURRENT_LIST_DIR}/InstallWorkFolder.cmake)
file(WRITE ${work}/changelog.Debian "${text}")
execute_process(COMMAND gzip -9nf ${work}/changelog.Debian RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${work}/changelog.Debian")
endif()
file(INSTALL ${work}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_PREFIX}/share/doc/${PIXORA_PACKAGE}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE ${work})
