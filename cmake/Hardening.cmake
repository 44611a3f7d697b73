# Debian's hardening flags for every program (as dpkg-buildflags gives them
# with hardening=+all): stack protector, _FORTIFY_SOURCE, format checks,
# control-flow protection, full RELRO with immediate binding, and PIE. The
# optimisation and debug flags stay with the build type. Sanitizer and fuzz
# builds go without (fortify and the sanitizers get in each other's way).
option(PIXORA_HARDENING "Build with Debian's hardening flags" ON)
if(NOT PIXORA_HARDENING OR PIXORA_SANITIZE OR PIXORA_FUZZ)
    return()
endif()

set(PIXORA_HARDENING_COMPILE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security)
# Newer Debian releases add these two; where the compiler has them for this machine, so do we.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "PIXORA_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
        list(APPEND PIXORA_HARDENING_COMPILE ${flag})
    endif()
endforeach()
set(PIXORA_HARDENING_LINK -Wl,-z,relro -Wl,-z,now)
find_program(PIXORA_DPKG_BUILDFLAGS dpkg-buildflags)
if(PIXORA_DPKG_BUILDFLAGS)
    set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${PIXORA_DPKG_BUILDFLAGS} --get ${kind} OUTPUT_VARIABLE flags
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        foreach(flag IN LISTS flags)
            if(flag MATCHES "^-Wl,")
                list(APPEND PIXORA_HARDENING_LINK ${flag})
            elseif(flag MATCHES "^(-fstack-protector|-fstack-clash-protection|-fcf-protection|-D_FORTIFY_SOURCE|-Wformat|-Werror=format)")
                list(APPEND PIXORA_HARDENING_COMPILE ${flag})
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES PIXORA_HARDENING_COMPILE)
    list(REMOVE_DUPLICATES PIXORA_HARDENING_LINK)
endif()
# Fortify works on optimised code only; a Debug build goes without it.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${PIXORA_HARDENING_COMPILE}>")
add_link_options(${PIXORA_HARDENING_LINK})
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
