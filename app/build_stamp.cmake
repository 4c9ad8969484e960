# Writes the source revisions of the build description into OUT, touching it
# only when they changed (so build_info.cpp recompiles only then).
set(_rev "0000000000")
set(_dirty "")
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=10 HEAD WORKING_DIRECTORY ${SRC}
                  OUTPUT_VARIABLE _out RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_rc EQUAL 0 AND _out)
    set(_rev "${_out}")
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} diff --quiet HEAD WORKING_DIRECTORY ${SRC}
                  RESULT_VARIABLE _drc ERROR_QUIET)
  if(NOT _drc EQUAL 0)
    set(_dirty "-dirty")
  endif()
endif()
set(_text "#define TVXQ77_GAME_VERSION \"0.1.0\"\n#define TVXQ77_GAME_REV \"${_rev}\"\n#define TVXQ77_ENGINE_REV \"${_rev}${_dirty}\"\n")
file(WRITE ${OUT}.new "${_text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
