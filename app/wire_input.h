// Installs the input layer into the shell's service table.
#pragma once

void app_wire_input(void);
