# Writes the manual page of one program or tool from its --help and --version with
# help2man. The NAME line takes the program's summary, the first line of its --help
# ("NAME: SUMMARY."). Run as: cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=... -P manual_page.cmake
foreach(variable HELP2MAN PROGRAM OUTPUT)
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
execute_process(COMMAND "${HELP2MAN}" --no-info --name "${summary}" --output "${OUTPUT}" "${PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not write the manual page of ${name}")
endif()
