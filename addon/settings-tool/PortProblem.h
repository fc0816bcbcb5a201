#pragma once

#include <SupportDefs.h>

#include <string>

// Why a port did not open, in the user's words: "busy" while another program holds it, what
// to do when the device's permissions keep the user out, else the system's reason.
std::string port_problem(const char* portName, status_t status);
