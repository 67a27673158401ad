# Writes a manual page from a program's own --help, so the two never differ.
#   cmake -DPROGRAM=<path> -DNAME=<name> -DSUMMARY=<one line> -DOUT=<file.1>
#         [-DCOMMANDS=<a;b;c>] [-DEXTRA=<file with more sections in troff>]
#         [-DVERSION=<x.y.z>] [-DLANGUAGE=zh_CN] -P manpage.cmake
# LANGUAGE: the page's own headings in that language (the help comes in the
# language of the locale the program runs under).
# COMMANDS: the program's subcommands, each with a section from
# "<program> <command> --help".

function(help_of out)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} --help
                  OUTPUT_VARIABLE text ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed: ${rc}")
  endif()
  # The usage line names the program as typed, not the build path.
  string(REPLACE "${PROGRAM}" "${NAME}" text "${text}")
  # troff: a backslash is written \e; a line may not begin with . or '.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(heading_manual "User Commands")
set(heading_name NAME)
set(heading_description DESCRIPTION)
set(heading_commands COMMANDS)
if(LANGUAGE STREQUAL "zh_CN")
  set(heading_manual "用户命令")
  set(heading_name "名称")
  set(heading_description "描述")
  set(heading_commands "命令")
endif()
string(TOUPPER "${NAME}" upper)
string(TIMESTAMP month "%Y-%m" UTC) # honours SOURCE_DATE_EPOCH
set(page ".TH ${upper} 1 \"${month}\" \"winscreen ${VERSION}\" \"${heading_manual}\"\n")
# Chinese set ragged-right: justified, a line of Han characters and a few
# Latin words is spread with wide gaps between the words.
if(LANGUAGE STREQUAL "zh_CN")
  string(APPEND page ".ad l\n")
endif()
string(APPEND page ".SH ${heading_name}\n${NAME} \\- ${SUMMARY}\n")
help_of(main)
string(APPEND page ".SH ${heading_description}\n.nf\n${main}.fi\n")
if(COMMANDS)
  string(APPEND page ".SH ${heading_commands}\n")
  foreach(command IN LISTS COMMANDS)
    help_of(text ${command})
    string(APPEND page ".SS ${NAME} ${command}\n.nf\n${text}.fi\n")
  endforeach()
endif()
if(EXTRA)
  file(READ "${EXTRA}" extra)
  string(APPEND page "${extra}")
endif()
file(WRITE "${OUT}" "${page}")
