#include <cstdio>

#include "runtime/rom_identity.h"

int main(int argc, char **argv) {
    (void)argv;
    if (argc < 2) {
        std::fprintf(stderr, "usage: tvxq77 <rom image>\n");
        return 2;
    }
    return 0;
}
