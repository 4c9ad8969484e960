# Profile-guided optimisation of the program (GCC). With TVXQ77_PGO on, the
# build makes an instrumented copy of the program first (a build of this same
# tree in pgo-training/ of the build folder, with the same compiler, launcher,
# build type and flags), plays the scripted whole game with it headless on a
# synthetic cartridge (cmake/pgo_train.sh), and compiles the product
# libraries and the program with the counts that run left (pgo-profile/).
# Code the training never reaches is optimised as without a profile
# (-fprofile-partial-training), so the real cartridge's other paths lose
# nothing. A change to any product source builds the copy again, plays the
# training again and recompiles the product with the new counts.
#
# The instrumented copy itself is configured with TVXQ77_PGO_GENERATE, the
# folder its run writes its counts to.
set(TVXQ77_PGO_GENERATE "" CACHE PATH
    "Instrument the build for a profile written to this folder (the training copy's own setting)")
mark_as_advanced(TVXQ77_PGO_GENERATE)

if(TVXQ77_PGO AND TVXQ77_PGO_GENERATE)
  message(FATAL_ERROR "TVXQ77_PGO and TVXQ77_PGO_GENERATE exclude each other")
endif()
if((TVXQ77_PGO OR TVXQ77_PGO_GENERATE) AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "TVXQ77_PGO needs GCC")
endif()
if((TVXQ77_PGO OR TVXQ77_PGO_GENERATE) AND (TVXQ77_SANITIZE OR TVXQ77_BUILD_FUZZ))
  message(FATAL_ERROR "TVXQ77_PGO is for the optimised program: the sanitizer and fuzz builds stay un-profiled")
endif()

# Functions are not ordered by the moment the training first ran them: that
# moment depends on how the host's threads took turns, so the counts would
# differ from one training run to the next.
set(TVXQ77_PGO_ORDER -fno-profile-reorder-functions)
if(TVXQ77_PGO_GENERATE)
  # One counter update per edge without atomics: the emulation runs on one
  # thread, and the copy is only ever run for its counts. Code the shell's
  # other threads run (the sound output, the replay writer, the stage timer;
  # base's file helpers on more than one of them) can lose an update when
  # two threads count at once, or be written out at exit while a thread
  # still counts; the product's compiles smooth such counts (below).
  add_compile_options(-fprofile-generate=${TVXQ77_PGO_GENERATE} -fprofile-update=single
                      ${TVXQ77_PGO_ORDER})
  add_link_options(-fprofile-generate=${TVXQ77_PGO_GENERATE})
endif()

# tvxq_pgo_use(<target>...): the target's objects are compiled with the
# training's counts and after the training, and again whenever it ran again.
function(tvxq_pgo_use)
endfunction()

if(TVXQ77_PGO)
  include(ExternalProject)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(_pgo_copy ${CMAKE_BINARY_DIR}/pgo-training)
  set(_pgo_counts ${_pgo_copy}/counts)
  set(_pgo_profile ${CMAKE_BINARY_DIR}/pgo-profile)
  set(_pgo_stamp ${_pgo_profile}/trained.stamp)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _pgo_type)
  set(_pgo_args
      -DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}
      -DCMAKE_C_COMPILER:FILEPATH=${CMAKE_C_COMPILER}
      -DCMAKE_CXX_COMPILER:FILEPATH=${CMAKE_CXX_COMPILER}
      -DCMAKE_C_COMPILER_LAUNCHER:STRING=${CMAKE_C_COMPILER_LAUNCHER}
      -DCMAKE_CXX_COMPILER_LAUNCHER:STRING=${CMAKE_CXX_COMPILER_LAUNCHER}
      -DCMAKE_C_FLAGS:STRING=${CMAKE_C_FLAGS}
      -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
      -DCMAKE_C_FLAGS_${_pgo_type}:STRING=${CMAKE_C_FLAGS_${_pgo_type}}
      -DCMAKE_CXX_FLAGS_${_pgo_type}:STRING=${CMAKE_CXX_FLAGS_${_pgo_type}}
      # The counts are taken per object before any link-time optimisation:
      # the copy links without it whatever the build does.
      -DCMAKE_INTERPROCEDURAL_OPTIMIZATION:BOOL=OFF
      -DTVXQ77_ROM_CRC32:STRING=${TVXQ77_ROM_CRC32}
      -DTVXQ77_ROUTINE_CENSUS:BOOL=${TVXQ77_ROUTINE_CENSUS}
      -DTVXQ77_PGO:BOOL=OFF
      -DTVXQ77_PGO_GENERATE:PATH=${_pgo_counts}
      -DTVXQ77_WERROR:BOOL=OFF
      -DTVXQ77_BUILD_TESTS:BOOL=OFF
      -DTVXQ77_BUILD_BENCH:BOOL=OFF)
  # Make shares its job slots with the copy's build; Ninja's copy takes
  # CMAKE_BUILD_PARALLEL_LEVEL (scripts/build.sh sets it to its JOBS).
  if(CMAKE_GENERATOR MATCHES "Make")
    set(_pgo_build_cmd "$(MAKE)" tvxq77)
  else()
    set(_pgo_build_cmd ${CMAKE_COMMAND} --build <BINARY_DIR> --target tvxq77)
  endif()
  ExternalProject_Add(tvxq_pgo_copy
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${_pgo_copy}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_CACHE_ARGS ${_pgo_args}
    BUILD_COMMAND ${_pgo_build_cmd}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${_pgo_copy}/tvxq77
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL ON)
  file(GLOB _cart_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/cart/*.py)
  set(_pgo_script ${PROJECT_SOURCE_DIR}/tests/e2e/scripts/whole_game.pads)
  add_custom_command(
    OUTPUT ${_pgo_stamp}
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/pgo_train.sh ${_pgo_copy}/tvxq77 ${_pgo_copy}
            ${_pgo_counts} ${CMAKE_BINARY_DIR} ${_pgo_profile} ${Python3_EXECUTABLE}
            ${PROJECT_SOURCE_DIR}/tools/cart/make_synthetic_cart.py ${TVXQ77_ROM_CRC32}
            ${_pgo_script}
    DEPENDS tvxq_pgo_copy ${_pgo_copy}/tvxq77 ${PROJECT_SOURCE_DIR}/cmake/pgo_train.sh
            ${_cart_sources} ${_pgo_script}
    COMMENT "Playing the scripted game with the instrumented program for its profile"
    VERBATIM)
  add_custom_target(tvxq_pgo_profile DEPENDS ${_pgo_stamp})

  # -fprofile-correction: counts the threads left inconsistent (an edge
  # counted more often than its block, a copy's size counted fewer times
  # than the copy) are smoothed rather than refused; without it such a
  # training run fails the whole build, the player's scripts/run.sh too.
  #
  # GCC 12 sees buffer overruns that cannot happen in code the profile
  # inlines differently (an atomic load through a frame pointer the caller
  # has checked, a copy of a length the caller has bounded); they are not
  # reported.
  set(TVXQ77_PGO_USE_FLAGS -fprofile-use=${_pgo_profile} -fprofile-partial-training
                           -fprofile-correction ${TVXQ77_PGO_ORDER} -Wno-missing-profile
                           -Wno-stringop-overflow -Wno-stringop-overread)
  function(tvxq_pgo_use)
    foreach(_t ${ARGN})
      target_compile_options(${_t} PRIVATE ${TVXQ77_PGO_USE_FLAGS})
      get_target_property(_type ${_t} TYPE)
      if(_type STREQUAL "EXECUTABLE")  # a link-time optimised link reads the counts too
        target_link_options(${_t} PRIVATE ${TVXQ77_PGO_USE_FLAGS})
      endif()
      add_dependencies(${_t} tvxq_pgo_profile)
      get_target_property(_srcs ${_t} SOURCES)
      get_target_property(_dir ${_t} SOURCE_DIR)
      set_source_files_properties(${_srcs} DIRECTORY ${_dir} PROPERTIES OBJECT_DEPENDS ${_pgo_stamp})
    endforeach()
  endfunction()
endif()
