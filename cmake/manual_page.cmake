# Writes the manual page of one program or tool from its --help and --version with
# help2man. The NAME line takes the program's summary, the first line of its --help
# ("NAME: SUMMARY."); FILES names a program's example answers, and SEE ALSO the tools and
# the documentation, by their paths under the prefix. OUTPUT.in holds the page with
# @PREFIX@ for the prefix, which the installation fills in with its own; OUTPUT, to read
# before installing, has the configured prefix (-DPREFIX) in its place. Run as:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=... -DDOCDIR=share/doc/... -DTOOLS="a;b"
#         -DPREFIX=/usr/local [-DEXAMPLE=ON] -P manual_page.cmake
# The new rules read @PREFIX@ as the text it is, not as a variable.
cmake_policy(VERSION 3.25)
foreach(variable HELP2MAN PROGRAM OUTPUT DOCDIR TOOLS PREFIX)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "manual_page.cmake needs -D${variable}=...")
  endif()
endforeach()

get_filename_component(name "${PROGRAM}" NAME)
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} --help ended with status ${status}")
endif()
string(REGEX MATCH "^[^\n]*" first_line "${help}")
string(LENGTH "${name}: " prefix_length)
string(SUBSTRING "${first_line}" 0 ${prefix_length} prefix)
if(NOT prefix STREQUAL "${name}: " OR NOT first_line MATCHES "\\.$")
  message(FATAL_ERROR "the first line of ${name} --help is not \"${name}: SUMMARY.\": ${first_line}")
endif()
string(REGEX REPLACE "^[^:]*: (.*)\\.$" "\\1" summary "${first_line}")

get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
set(include "")
if(EXAMPLE)
  string(APPEND include "[FILES]\n.TP\n.I @PREFIX@/${DOCDIR}/examples/${name}.txt\n"
    "one set of answers: \\fB${name} <\\fR that file runs the example in the current folder.\n")
endif()
string(APPEND include "[SEE ALSO]\n")
list(REMOVE_ITEM TOOLS "${name}")
foreach(tool IN LISTS TOOLS)
  string(APPEND include ".BR ${tool} (1),\n")
endforeach()
string(APPEND include "and the suite's documentation, \\fI@PREFIX@/${DOCDIR}/README.md\\fR with the pages "
  "of \\fIdocs/\\fR beside it.\n")
file(WRITE "${OUTPUT}.h2m" "${include}")
execute_process(COMMAND "${HELP2MAN}" --no-info --name "${summary}" --include "${OUTPUT}.h2m" --output "${OUTPUT}.in" "${PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not write the manual page of ${name}")
endif()
file(READ "${OUTPUT}.in" page)
string(REPLACE "@PREFIX@" "${PREFIX}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
