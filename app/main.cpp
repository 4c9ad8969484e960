// tvxq77: the composition root. Installs the neighbouring layers that are
// linked into this build into the shell's service table, then runs the shell.
#include "app/app_shell.h"

int main(int argc, char **argv) { return app_main(argc, argv); }
