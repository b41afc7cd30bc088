# Links with mold, or else lld, when one is installed (Debian: mold; lld comes with clang), and with the
# compiler's default linker otherwise. They link the same objects and libraries, in a fraction of the time and
# memory of the default one. -DVL_FAST_LINKER=OFF keeps the default linker.
option(VL_FAST_LINKER "Link with mold or lld when one is installed" ON)
if(VL_FAST_LINKER)
    include(CheckLinkerFlag)
    foreach(linker mold lld)
        check_linker_flag(CXX -fuse-ld=${linker} VL_LINKER_${linker})
        if(VL_LINKER_${linker})
            add_link_options(-fuse-ld=${linker})
            message(STATUS "Linking with ${linker}")
            break()
        endif()
    endforeach()
endif()

# Links run at most one per 8 GB of memory, so that a parallel build beside them never swaps: the largest link
# (the client's tests) needs well under 4 GB.
cmake_host_system_information(RESULT memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR link_jobs "${memory_mib} / 8192")
if(link_jobs LESS 1)
    set(link_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS vl_link=${link_jobs})
set(CMAKE_JOB_POOL_LINK vl_link)
