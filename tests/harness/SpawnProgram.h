// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// Starts PROGRAM (its own argv[0]) with ARGUMENTS in the test's environment, its standard
// output going to the file OUTPUT and its standard error to ERRORS, or to OUTPUT as well when
// ERRORS is empty. Returns the child's pid, or -1 when it could not be started.
pid_t spawn_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& output, const std::string& errors = std::string());
