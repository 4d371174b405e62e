# Run after a test program is built (cmake -P): lists the program's GoogleTest cases and
# writes the CTest file that registers one CTest case per suite, or a suite's cases in the
# parts SPLIT asks for. Input, from the settings file SETTINGS names:
#   EXE, OUT            the program and the CTest file to write
#   ENVIRONMENT         the cases' environment (a list); TIMEOUT, PROCESSORS, LABELS where set
#   SPLIT               entries Suite=N: the suite's cases in N parts of consecutive cases,
#                       each a CTest case of its own (N = 0: one CTest case per test case)
#   COST                entries Name=seconds: a start-first hint for a CTest case (a part,
#                       a test case) or for every CTest case of a suite
#   PROCESSORS          entries Name=N, as COST: the processes a CTest case keeps busy
#   PER_CASE            true: every test case is a CTest case of its own
cmake_minimum_required(VERSION 3.25)
include(${SETTINGS})

execute_process(COMMAND ${EXE} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# Suites in the order the program runs them, each with its cases.
set(suites "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE " +#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(cases_${key} "")
  elseif(line MATCHES "^  ([^ ]+)$" AND suite)
    list(APPEND cases_${key} "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The value of `table` for the first of the names that has one.
function(lookup table out)
  foreach(name IN LISTS ARGN)
    foreach(entry IN LISTS ${table})
      if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
        set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

set(script "")
# A program's main exits with 77 when every case it ran was skipped (a skip pattern on the
# output would also hide a failing case next to a skipped one).
set(quoted_properties " SKIP_RETURN_CODE 77")
foreach(p ENVIRONMENT TIMEOUT LABELS)
  if(NOT "${${p}}" STREQUAL "")
    string(APPEND quoted_properties " ${p} [==[${${p}}]==]")
  endif()
endforeach()
macro(add_case test_name filter)
  string(APPEND script "add_test([==[${test_name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n")
  set(extra "")
  lookup(COST cost "${test_name}" "${suite}")
  lookup(PROCESSORS processors "${test_name}" "${suite}")
  if(cost)
    string(APPEND extra " COST ${cost}")
  endif()
  if(processors)
    string(APPEND extra " PROCESSORS ${processors}")
  endif()
  string(APPEND script "set_tests_properties([==[${test_name}]==] PROPERTIES${quoted_properties}${extra})\n")
endmacro()

foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  set(cases ${cases_${key}})
  list(LENGTH cases count)
  lookup(SPLIT parts "${suite}")
  if(PER_CASE OR parts STREQUAL "0")
    foreach(c IN LISTS cases)
      add_case("${suite}.${c}" "${suite}.${c}")
    endforeach()
  elseif(parts AND parts GREATER 1 AND count GREATER 1)
    if(parts GREATER count)
      set(parts ${count})
    endif()
    # Consecutive cases, the first parts one longer where the count does not divide.
    math(EXPR size "${count} / ${parts}")
    math(EXPR longer "${count} % ${parts}")
    set(at 0)
    foreach(part RANGE 1 ${parts})
      set(n ${size})
      if(part LESS_EQUAL longer)
        math(EXPR n "${n} + 1")
      endif()
      list(SUBLIST cases ${at} ${n} chunk)
      math(EXPR at "${at} + ${n}")
      list(TRANSFORM chunk PREPEND "${suite}.")
      string(REPLACE ";" ":" filter "${chunk}")
      add_case("${suite}.part${part}" "${filter}")
    endforeach()
  else()
    add_case("${suite}" "${suite}.*")
  endif()
endforeach()
file(WRITE ${OUT} "${script}")
