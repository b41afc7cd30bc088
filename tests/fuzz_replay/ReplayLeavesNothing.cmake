# Runs the replay program on one target's seeds in an empty working folder, with its scratch folders made in a
# folder of this run's own, and fails when the replay fails or when either folder holds anything once it has
# exited: a run of a fuzz target leaves nothing behind.
#   cmake -DREPLAY=<fuzz_replay> -DTARGET=<name> -DSEEDS=<folder> -DWORK=<folder> -P ReplayLeavesNothing.cmake
foreach(variable REPLAY TARGET SEEDS WORK)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

# The scratch folders in memory where the system has a memory file system, as the targets make them.
string(RANDOM LENGTH 8 suffix)
if(IS_DIRECTORY /dev/shm)
    set(scratch /dev/shm/vorlane-replay-${TARGET}-${suffix})
else()
    set(scratch ${WORK}-scratch-${suffix})
endif()
set(work ${WORK}-${suffix})
file(MAKE_DIRECTORY ${scratch} ${work})

execute_process(COMMAND ${CMAKE_COMMAND} -E env VL_FUZZ_SCRATCH=${scratch} ${REPLAY} ${TARGET} ${SEEDS}
                WORKING_DIRECTORY ${work} RESULT_VARIABLE result)

file(GLOB_RECURSE scratch_left LIST_DIRECTORIES true ${scratch}/*)
file(GLOB_RECURSE work_left LIST_DIRECTORIES true ${work}/*)
file(REMOVE_RECURSE ${scratch} ${work})
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the replay of ${TARGET} failed: ${result}")
endif()
if(scratch_left)
    message(FATAL_ERROR "the replay of ${TARGET} left its scratch folder behind: ${scratch_left}")
endif()
if(work_left)
    message(FATAL_ERROR "the replay of ${TARGET} left files in its working folder: ${work_left}")
endif()
