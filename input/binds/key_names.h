// Key codes of the binding stores: an SDL scancode 1..511, 0 unbound, 513..517
// mouse buttons 1..5; their labels and their names in binding files.
#pragma once

#include <string>

enum { kKeyMouseFirst = 513, kKeyMouseLast = 517 };

// Label rule shared by every binding view: "(unbound)" for 0, "Mouse1".."Mouse5",
// else SDL's scancode name ("(unbound)" when SDL has none); at most 31
// characters into out (32 bytes).
void key_label(int key, char out[32]);

// Name written into a file: "None" for 0 and unnamed codes; mice as
// "Mouse1".."Mouse5" only when with_mouse is set.
std::string key_file_name(int key, bool with_mouse);

// Parsers of key names read from files. All ask SDL first, then the store's
// aliases (lower case). Unknown names and "None" give 0.
int generic_kb_name_to_scancode(const char *name);
int psx_kb_name_to_scancode(const char *name);
int nes_kb_name_to_scancode(const char *name);
