# GoogleTest is built from Debian's sources so both builds use the same code
# (there is no prebuilt mingw-w64 GoogleTest).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# The test-only data both builds share: the simulators' private roots.
set(QV_SIM_DIR ${PROJECT_SOURCE_DIR}/tools/sim)

# Every test ctest runs is told that a missing prerequisite (a simulator, a
# package's data) is a failure, not a skip (tests/support/prerequisite.h,
# tests/shell/exe_test.py); run by hand, a binary skips and says why.
set(QV_TEST_ENVIRONMENT "QV_PREREQUISITES=required")

# The sanitizer tree (preset native-asan) runs the same tests under their own
# names and label, so one ctest over both trees keeps them apart. Leaks are
# errors too; a report names the frames.
if(QV_SANITIZE)
  list(APPEND QV_TEST_ENVIRONMENT
       "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
       "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# qv_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK ...]
#             [SIMS <kind[@label][:key=value,...]> ...])
# One test binary; natively it is labelled "native" (in the sanitizer tree
# "asan"), in the cross build it runs under Wine and is labelled "wine".
# Extra labels name the subsystem.
# SIMS starts those simulators around the test (tools/sim/harness.py), which
# finds them through QV_SIM_<LABEL>_* variables (tests/support/sim_env.h).
function(qv_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK;SIMS" ${ARGN})
  qv_platform_sources(srcs ${T_SOURCES})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QV_SIM_DIR="${QV_SIM_DIR}"
    QV_PKI_DIR="${QV_PKI_DIR}")
  if(QV_PLATFORM STREQUAL "win")
    set(kind wine)
  elseif(QV_SANITIZE)
    set(kind asan)
  else()
    set(kind native)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(T_SIMS)
    set(sim_args)
    foreach(spec IN LISTS T_SIMS)
      list(APPEND sim_args --sim ${spec})
    endforeach()
    # Wrapping the command drops ctest's automatic emulator, so name it here.
    add_test(NAME ${kind}.${name}
             COMMAND python3 ${QV_SIM_DIR}/harness.py ${sim_args} --
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${kind}.${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  if(QV_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 2")  # instrumented code runs a few times slower
  endif()
  # Under Wine the run also needs GoogleTest's summary (tools/wine/run.sh).
  set(gtest_check)
  if(kind STREQUAL "wine")
    set(gtest_check "QV_GTEST=1;")
  endif()
  set_tests_properties(${kind}.${name} PROPERTIES
    LABELS "${kind};${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${gtest_check}QV_PKI_DIR=${QV_PKI_DIR};QV_SIM_DIR=${QV_SIM_DIR};${QV_TEST_ENVIRONMENT}")
  if(T_RESOURCE_LOCK)
    set_tests_properties(${kind}.${name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
endfunction()
