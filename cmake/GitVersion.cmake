# The version of a build, from git describe: after a tag vX.Y.Z and N commits
# "X.Y.Z+N.gHASH" (just "X.Y.Z" on the tag); before the first tag
# "BASE~gitN.gHASH", N counting every commit, so each later commit sorts higher
# and the first tag higher still; without git, BASE.
#
# Included: defines pixora_git_version(OUT SOURCE_DIR BASE).
# As a script (cmake -DSOURCE_DIR=.. -DBASE=.. -DOUTPUT=FILE -P GitVersion.cmake):
# writes FILE, a header defining PIXORA_VERSION, only when its text changes, so
# a build recompiles one file when a commit is made and nothing otherwise.
function(pixora_git_version out source_dir base)
    set(version ${base})
    find_program(PIXORA_GIT git)
    if(PIXORA_GIT AND EXISTS ${source_dir}/.git)
        execute_process(COMMAND ${PIXORA_GIT} describe --tags --long --match "v[0-9]*"
                        WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE described
                        RESULT_VARIABLE described_status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(described_status EQUAL 0 AND described MATCHES "^v(.+)-([0-9]+)-g([0-9a-f]+)$")
            set(version ${CMAKE_MATCH_1})
            if(NOT CMAKE_MATCH_2 EQUAL 0)
                set(version "${version}+${CMAKE_MATCH_2}.g${CMAKE_MATCH_3}")
            endif()
        else()
            execute_process(COMMAND ${PIXORA_GIT} rev-list --count HEAD WORKING_DIRECTORY ${source_dir}
                            OUTPUT_VARIABLE count RESULT_VARIABLE count_status
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            execute_process(COMMAND ${PIXORA_GIT} rev-parse --short=7 HEAD WORKING_DIRECTORY ${source_dir}
                            OUTPUT_VARIABLE hash RESULT_VARIABLE hash_status
                            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(count_status EQUAL 0 AND hash_status EQUAL 0)
                set(version "${base}~git${count}.g${hash}")
            endif()
        endif()
    endif()
    set(${out} ${version} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OUTPUT)
    pixora_git_version(version ${SOURCE_DIR} ${BASE})
    set(text "#pragma once\n#define PIXORA_VERSION \"${version}\"\n")
    set(old "")
    if(EXISTS ${OUTPUT})
        file(READ ${OUTPUT} old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${OUTPUT} "${text}")
    endif()
    # The same text for the packages (cpack and the changelog read it).
    file(WRITE ${OUTPUT}.txt "${version}")
endif()
