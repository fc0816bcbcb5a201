#pragma once

// glowbar-settings --probe: asks serial ports whether a Matrix Orbital module answers, and
// prints one line a port. Returns the program's exit status: 0 when a module answered.
int probe_ports(const char* portName); // NULL: every port --list-ports lists
