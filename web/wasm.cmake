# How the programs are linked for the browser edition, by emscripten. Each program is a
# module of its own (NAME.js and NAME.wasm in bin/): its unchanged main, a fresh instance
# for every run, and a page that loads only the program it runs. The exactness flags of
# the top-level file apply unchanged.

# Emscripten's tools run under node and need Debian's acorn, which the node on PATH may
# not find by itself: every compile and link is given its folder, so that a plain
# cmake --build works whatever the environment holds.
if(IS_DIRECTORY /usr/share/nodejs/acorn)
  set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()

# A module made by a factory function, for node (web/node-run) and for the page's worker
# alike. The run ends the runtime, so that std::exit flushes every stream as natively;
# memory grows with the tables and paths of the run; the file system is the module's own
# (in memory) unless node-run mounts the current folder into it.
set(WASM_PROGRAM_LINK_OPTIONS
  -sMODULARIZE=1
  -sEXPORT_NAME=createProgram
  -sENVIRONMENT=web,worker,node
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS
  -lnodefs.js
  -Wl,--wrap=strerror)

# The native words of the error numbers (web/error_texts.cpp), for every program's messages.
add_library(native_error_texts STATIC web/error_texts.cpp)
