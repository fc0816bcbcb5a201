// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Shows the plug-in's About alert and returns once the user has closed it.
void run_about_box();
