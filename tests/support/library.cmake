# The test support library (synthetic cartridges, guest calls, the text
# assembler, the agreement runner, the stand-ins of the game library and
# the one recorder they write to). The tests and the benchmarks both link
# it, so a build with the benchmarks and without the tests still has it.
if(NOT TARGET tvxq_test_support)
  find_package(GTest REQUIRED)
  add_library(tvxq_test_support STATIC
    ${PROJECT_SOURCE_DIR}/tests/support/synthetic_rom.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/guest_call.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/asm68k.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/agreement.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/stand_ins.cpp)
  target_include_directories(tvxq_test_support PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(tvxq_test_support PRIVATE ${TVXQ77_WARNINGS})
  target_link_libraries(tvxq_test_support PUBLIC tvxq_runtime tvxq_base GTest::gtest)
endif()
