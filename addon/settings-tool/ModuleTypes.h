#pragma once

#include <SupportDefs.h>

// The model name of a Matrix Orbital module type, as the module answers the read-type query
// (FE 37); NULL for a type the manuals do not list.
const char* module_type_name(uint8 type);
