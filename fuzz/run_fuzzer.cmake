# One bounded fuzz run for CTest: cmake -DFUZZER=exe -DRUNS=n -DMAX_LEN=n -DSCRATCH=dir
# "-DCORPUS=seed;dirs" ["-DEXTRA=flags"] -P run_fuzzer.cmake
# Each run starts from the seeds alone (the scratch corpus is emptied first) with a fixed seed, so
# a CI run is repeatable; scripts/fuzz is the long, randomly seeded run.
file(REMOVE_RECURSE ${SCRATCH}/corpus)
file(MAKE_DIRECTORY ${SCRATCH}/corpus)
set(seeds)
foreach(c ${CORPUS})
  if(IS_DIRECTORY ${c})
    list(APPEND seeds ${c})
  endif()
endforeach()
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -max_len=${MAX_LEN} -seed=1 -print_final_stats=1
          -artifact_prefix=${SCRATCH}/ ${EXTRA} ${SCRATCH}/corpus ${seeds}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input that failed is in ${SCRATCH}/")
endif()
