// The program's own entry, unchanged, under the name the virtual pad's
// wrapper calls it by.
#define main tvxq77_program_main
#include "app/main.cpp"
