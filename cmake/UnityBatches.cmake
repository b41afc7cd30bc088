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

# The types the project's headers define at file scope (once per configure), into <out>. A source whose own
# file-local name is one of them would make that name ambiguous in the headers the later files of its batch
# include, so such a source is compiled alone.
function(vl_unity_header_types out)
    get_property(known GLOBAL PROPERTY VL_UNITY_HEADER_TYPES_DONE)
    if(NOT known)
        file(GLOB_RECURSE headers ${PROJECT_SOURCE_DIR}/lib/*.h ${PROJECT_SOURCE_DIR}/tests/*.h)
        set(types "")
        foreach(header ${headers})
            file(STRINGS ${header} lines REGEX "^(struct|class|enum class|enum|union) [A-Za-z_][A-Za-z0-9_]*( |$|:)")
            foreach(line IN LISTS lines)
                if(line MATCHES "^(struct|class|enum class|enum|union) ([A-Za-z_][A-Za-z0-9_]*)")
                    list(APPEND types ${CMAKE_MATCH_2})
                endif()
            endforeach()
        endforeach()
        list(REMOVE_DUPLICATES types)
        set_property(GLOBAL PROPERTY VL_UNITY_HEADER_TYPES "${types}")
        set_property(GLOBAL PROPERTY VL_UNITY_HEADER_TYPES_DONE TRUE)
    endif()
    get_property(types GLOBAL PROPERTY VL_UNITY_HEADER_TYPES)
    set(${out} "${types}" PARENT_SCOPE)
endfunction()

# vl_unity_batches(<target>)
# Replaces the target's .cpp sources under the current source folder by batches of at most
# VL_UNITY_BATCH_SIZE files. Call it after every set_source_files_properties of the folder
# (cmake_language(DEFER) does that).
function(vl_unity_batches target)
    if(NOT VL_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
    vl_unity_header_types(header_types)
    set(folders "")
    foreach(source ${sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${source}" inside)
        if(NOT inside OR NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(options ${source} COMPILE_OPTIONS)
        get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
        if(skip OR options OR definitions)
            continue()
        endif()
        # A file that leaks a macro, or whose file-local names are types of the project's headers, changes
        # what its batch's other files mean: it is compiled alone.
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
        if(alone)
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

    set(batches "")
    foreach(key ${folders})
        list(LENGTH folder_${key} count)
        if(count LESS 2)
            continue()
        endif()
        file(RELATIVE_PATH prefix ${CMAKE_CURRENT_SOURCE_DIR} ${folder_path_${key}})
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
                string(APPEND content "#include \"${relative}\"\n")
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
endfunction()
