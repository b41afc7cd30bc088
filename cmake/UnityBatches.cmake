# Compiles a target's sources in batches of a few files each (a unity build), so the headers they share are
# parsed and their templates instantiated once per batch rather than once per file.
#
# CMake's own UNITY_BUILD includes each source by its absolute path, which puts the checkout's folder into
# __FILE__ (and so into every GoogleTest assertion): a second checkout would then never hit the compiler cache
# that the first one filled. These batches include their sources by a path relative to the batch, which ccache's
# base_dir keeps the same in every checkout.
#
# Files of one batch see each other's file-local names. Batches are made per folder, in name order, and a file
# joins the first batch that has room and none of its file-scope names (the functions, types and constants
# defined at the start of a line, as .clang-format lays them out, in an anonymous namespace or not), so that a
# helper never meets a namesake: not as a redefinition, and not as a better-matching overload. A file with a
# macro left defined, or one whose file-local names are types the project's headers define, is compiled alone:
# what it leaks or shadows would change the meaning of the headers and files after it. A file with a file-scope
# using-directive shares a batch only with files that have the very same directives (the tests that all open
# one helper namespace): their own code sees the names the directives show it alone, but a header that one of
# them reads first is read with the directives already open, and a name the header and the opened namespace
# share turns ambiguous (a compile error, then; mark that file as below).
#
# A source stays out of the batches, and is compiled alone, when it has its own compile options or definitions,
# or when it is marked with the source property SKIP_UNITY_BUILD_INCLUSION: the way out for a file that still
# clashes with another (for instance through a name that a using-directive brings in).

option(VL_UNITY_BUILD "Compile the libraries and tests in batches of sources (unity build)" ON)
set(VL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# The file-scope names a source defines, into <out>; those its using-declarations bring in, into <out_imports>;
# and what it would leak to the files after it, into <leaks>: its file-scope using-directives and the macros it
# leaves defined (empty when nothing).
function(vl_unity_file_names source out out_imports leaks)
    file(STRINGS ${source} lines REGEX "^[A-Za-z_#]")
    set(names "")
    set(defined "")
    set(directives "")
    set(imports "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^template ?<[^>]*> ?(.+)$")
            set(line "${CMAKE_MATCH_1}")
        endif()
        if(line MATCHES "^#define ([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND defined "#${CMAKE_MATCH_1}")
        elseif(line MATCHES "^#undef ([A-Za-z_][A-Za-z0-9_]*)")
            list(REMOVE_ITEM defined "#${CMAKE_MATCH_1}")
        elseif(line MATCHES "^using namespace ([A-Za-z0-9_:]+)")
            list(APPEND directives ${CMAKE_MATCH_1})
        elseif(line MATCHES "^(namespace|template|extern|#|TEST|TYPED_TEST|INSTANTIATE|BENCHMARK|return)")
        elseif(line MATCHES "^(struct|class|enum class|enum|union) [A-Za-z_][A-Za-z0-9_]* ?;")
            # A forward declaration names a type defined elsewhere, not one of the file's own.
        elseif(line MATCHES "^(struct|class|enum class|enum|union) ([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND names ${CMAKE_MATCH_2})
        elseif(line MATCHES "^using [A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*) ?;")
            # A using-declaration: the name it brings in, which may meet the same declaration again.
            list(APPEND imports ${CMAKE_MATCH_1})
        elseif(line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) ?=")
            # An alias: two files may alias one name to different types.
            list(APPEND names ${CMAKE_MATCH_1})
        elseif(line MATCHES "^using ")
        elseif(line MATCHES "^([^(=]*[^:~A-Za-z0-9_])?([A-Za-z_][A-Za-z0-9_]*) ?\\(")
            # A function: the name before the line's first parenthesis, unless qualified (a member).
            list(APPEND names ${CMAKE_MATCH_2})
        elseif(line MATCHES "^([^(=]*[^:~A-Za-z0-9_])?([A-Za-z_][A-Za-z0-9_]*) ?(=|{|;|\\[)")
            # A variable or constant.
            list(APPEND names ${CMAKE_MATCH_2})
        endif()
    endforeach()
    # Macro calls (capitals joined by underscores), main and keywords are not names of the file; a short
    # capital name such as N or V is a helper's.
    list(FILTER names EXCLUDE REGEX
         "^([A-Z][A-Z0-9]*_[A-Z0-9_]*|main|operator|static_assert|decltype|alignas|sizeof|noexcept|default|delete|bool|int|void|const|return)$")
    list(REMOVE_DUPLICATES names)
    list(REMOVE_DUPLICATES imports)
    set(leaked ${directives} ${defined})
    list(REMOVE_DUPLICATES leaked)
    list(SORT leaked)
    set(${out} "${names}" PARENT_SCOPE)
    set(${out_imports} "${imports}" PARENT_SCOPE)
    set(${leaks} "${leaked}" PARENT_SCOPE)
endfunction()

# The project files a file includes ("..." includes found beside it, under lib/, under tests/ or under the
# target's folder), read once per configure, into <out>.
function(vl_unity_file_includes file out)
    string(MD5 key "${file}")
    get_property(known GLOBAL PROPERTY VL_UNITY_INCLUDES_${key} SET)
    if(NOT known)
        cmake_path(GET file PARENT_PATH here)
        file(STRINGS ${file} lines REGEX "^#include \"")
        set(found "")
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "^#include \"([^\"]+)\"")
                continue()
            endif()
            set(name "${CMAKE_MATCH_1}")
            foreach(base ${here} ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
                if(EXISTS ${base}/${name} AND NOT IS_DIRECTORY ${base}/${name})
                    cmake_path(SET path NORMALIZE "${base}/${name}")
                    list(APPEND found ${path})
                    break()
                endif()
            endforeach()
        endforeach()
        set_property(GLOBAL PROPERTY VL_UNITY_INCLUDES_${key} "${found}")
    endif()
    get_property(found GLOBAL PROPERTY VL_UNITY_INCLUDES_${key})
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The types a header defines or declares at file scope, read once per configure, into <out>.
function(vl_unity_header_file_types header out)
    string(MD5 key "${header}")
    get_property(known GLOBAL PROPERTY VL_UNITY_TYPES_${key} SET)
    if(NOT known)
        file(STRINGS ${header} lines REGEX "^(struct|class|enum class|enum|union) [A-Za-z_][A-Za-z0-9_]*( |$|:|;)")
        set(types "")
        foreach(line IN LISTS lines)
            if(line MATCHES "^(struct|class|enum class|enum|union) ([A-Za-z_][A-Za-z0-9_]*)")
                list(APPEND types ${CMAKE_MATCH_2})
            endif()
        endforeach()
        set_property(GLOBAL PROPERTY VL_UNITY_TYPES_${key} "${types}")
    endif()
    get_property(types GLOBAL PROPERTY VL_UNITY_TYPES_${key})
    set(${out} "${types}" PARENT_SCOPE)
endfunction()

# The types defined at file scope by every project header the sources reach, directly or through other
# headers, into <out>. A source whose own file-local name is one of them would make that name ambiguous in the
# headers the other files of its batch include, so such a source is compiled alone.
function(vl_unity_reached_types sources out)
    set(pending ${sources})
    set(types "")
    while(pending)
        list(POP_FRONT pending file)
        string(MD5 key "${file}")
        if(DEFINED seen_${key})
            continue()
        endif()
        set(seen_${key} TRUE)
        if(file MATCHES "\\.h$")
            vl_unity_header_file_types(${file} found)
            list(APPEND types ${found})
        endif()
        vl_unity_file_includes(${file} found)
        list(APPEND pending ${found})
    endwhile()
    list(REMOVE_DUPLICATES types)
    set(${out} "${types}" PARENT_SCOPE)
endfunction()

# A source whose entry names must differ from another source's of its target (fuzz targets, which all define
# libFuzzer's entry) lists its renames in the source property VL_UNITY_RENAMES ("old=new;..."). In a batch each
# rename is a #define before the file and an #undef after it; a file compiled alone gets them as definitions.
define_property(SOURCE PROPERTY VL_UNITY_RENAMES BRIEF_DOCS "old=new names for one source" FULL_DOCS
                "Entry names a source gets renamed to, by macro, in its batch or on its own compile line.")

# The renames of the target's sources that no batch took, as their compile definitions.
function(vl_unity_apply_renames sources)
    foreach(source ${sources})
        get_source_file_property(renames ${source} VL_UNITY_RENAMES)
        get_source_file_property(batched ${source} HEADER_FILE_ONLY)
        if(renames AND NOT batched)
            set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS "${renames}")
        endif()
    endforeach()
endfunction()

# vl_unity_batches(<target> [ALSO_FROM <folders...>])
# Replaces the target's .cpp sources under the current source folder (and the folders named) by batches of at
# most VL_UNITY_BATCH_SIZE files. Call it after every set_source_files_properties of the folder
# (cmake_language(DEFER) does that).
function(vl_unity_batches target)
    cmake_parse_arguments(ARG "" "" "ALSO_FROM" ${ARGN})
    get_target_property(sources ${target} SOURCES)
    if(NOT VL_UNITY_BUILD)
        vl_unity_apply_renames("${sources}")
        return()
    endif()
    # A folder whose build output is globbed by name (the benchmark programs) sets VL_UNITY_BATCH_ROOT to keep
    # the batches out of it.
    if(DEFINED VL_UNITY_BATCH_ROOT)
        set(batch_dir ${VL_UNITY_BATCH_ROOT}/${target}_unity)
    else()
        set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
    endif()
    set(folders "")
    foreach(source ${sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${source}" inside)
        foreach(folder ${ARG_ALSO_FROM})
            cmake_path(IS_PREFIX folder "${source}" also)
            if(also)
                set(inside TRUE)
            endif()
        endforeach()
        if(NOT inside OR NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(options ${source} COMPILE_OPTIONS)
        get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
        if(skip OR options OR definitions)
            continue()
        endif()
        cmake_path(GET source PARENT_PATH folder)
        string(MD5 key "${folder}")
        if(NOT DEFINED folder_${key})
            list(APPEND folders ${key})
            set(folder_path_${key} "${folder}")
        endif()
        list(APPEND folder_${key} ${source})
    endforeach()

    # A file that leaks a macro, or whose file-local names are types of the headers its folder's files reach,
    # changes what its batch's other files mean: it is compiled alone.
    foreach(key ${folders})
        vl_unity_reached_types("${folder_${key}}" header_types)
        set(kept "")
        foreach(source ${folder_${key}})
            vl_unity_file_names(${source} names imports leaks)
            set(alone FALSE)
            if(leaks MATCHES "#")
                set(alone TRUE)
            else()
                foreach(name IN LISTS names)
                    if(name IN_LIST header_types)
                        set(alone TRUE)
                        break()
                    endif()
                endforeach()
            endif()
            if(NOT alone)
                list(APPEND kept ${source})
            endif()
        endforeach()
        set(folder_${key} ${kept})
    endforeach()

    set(batches "")
    foreach(key ${folders})
        list(LENGTH folder_${key} count)
        if(count LESS 2)
            continue()
        endif()
        file(RELATIVE_PATH prefix ${CMAKE_CURRENT_SOURCE_DIR} ${folder_path_${key}})
        string(REGEX REPLACE "^(\\.\\./)+" "" prefix "${prefix}")
        string(MAKE_C_IDENTIFIER "batch_${prefix}" prefix)
        list(SORT folder_${key})
        # The files that leak nothing first, so that their batches stay as they were; then those that leak
        # using-directives, each batch holding files of one set of directives.
        set(plain "")
        set(opening "")
        foreach(source ${folder_${key}})
            vl_unity_file_names(${source} names imports leaks)
            if(leaks)
                list(APPEND opening ${source})
            else()
                list(APPEND plain ${source})
            endif()
        endforeach()
        # Each batch: its files, the names they define and the directives they share.
        set(batch_count 0)
        foreach(source ${plain} ${opening})
            vl_unity_file_names(${source} names imports leaks)
            string(JOIN "," directives ${leaks})
            set(placed FALSE)
            set(index 0)
            while(index LESS batch_count AND NOT placed)
                list(LENGTH batch_files_${index} size)
                set(fits TRUE)
                if(size GREATER_EQUAL VL_UNITY_BATCH_SIZE OR NOT "${batch_directives_${index}}" STREQUAL "${directives}")
                    set(fits FALSE)
                else()
                    foreach(name IN LISTS names)
                        if(name IN_LIST batch_names_${index} OR name IN_LIST batch_imports_${index})
                            set(fits FALSE)
                            break()
                        endif()
                    endforeach()
                    foreach(name IN LISTS imports)
                        if(name IN_LIST batch_names_${index})
                            set(fits FALSE)
                            break()
                        endif()
                    endforeach()
                endif()
                if(fits)
                    set(placed TRUE)
                else()
                    math(EXPR index "${index} + 1")
                endif()
            endwhile()
            if(NOT placed)
                set(index ${batch_count})
                math(EXPR batch_count "${batch_count} + 1")
                set(batch_files_${index} "")
                set(batch_names_${index} "")
                set(batch_imports_${index} "")
                set(batch_directives_${index} "${directives}")
            endif()
            list(APPEND batch_files_${index} ${source})
            list(APPEND batch_names_${index} ${names})
            list(APPEND batch_imports_${index} ${imports})
        endforeach()

        set(index 0)
        while(index LESS batch_count)
            list(LENGTH batch_files_${index} size)
            if(size LESS 2 AND NOT "${batch_directives_${index}}" STREQUAL "")
                # A file whose directives no other file shares stays on its own.
                math(EXPR index "${index} + 1")
                continue()
            endif()
            set(content "")
            foreach(source ${batch_files_${index}})
                file(RELATIVE_PATH relative ${batch_dir} ${source})
                get_source_file_property(renames ${source} VL_UNITY_RENAMES)
                if(NOT renames)
                    set(renames "")
                endif()
                foreach(rename IN LISTS renames)
                    string(REPLACE "=" " " rename "${rename}")
                    string(APPEND content "#define ${rename}\n")
                endforeach()
                string(APPEND content "#include \"${relative}\"\n")
                foreach(rename IN LISTS renames)
                    string(REGEX REPLACE "=.*" "" name "${rename}")
                    string(APPEND content "#undef ${name}\n")
                endforeach()
                set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
            endforeach()
            file(CONFIGURE OUTPUT ${batch_dir}/${prefix}_${index}.cpp CONTENT "${content}" @ONLY)
            list(APPEND batches ${batch_dir}/${prefix}_${index}.cpp)
            math(EXPR index "${index} + 1")
        endwhile()
    endforeach()
    # A class of one file that derives from a file-local type (a test fixture in an anonymous namespace) is,
    # once the file is included by a batch, one that gcc takes for a header's class and warns about.
    set_source_files_properties(${batches} PROPERTIES COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    target_sources(${target} PRIVATE ${batches})
    vl_unity_apply_renames("${sources}")
endfunction()
