# SPDX-License-Identifier: GPL-2.0-or-later
# Fails unless the add-on's dynamic symbol table defines NewPlugin and nothing else of its own.
execute_process(COMMAND nm -D --defined-only ${ADDON} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm cannot read ${ADDON}")
endif()
string(REGEX REPLACE "[^\n]* [BD] (__bss_start|_edata|_end)\n" "" own "${symbols}")
string(REGEX MATCHALL "[^\n]+" lines "${own}")
if(NOT lines MATCHES "^[0-9a-f]+ T NewPlugin$")
  message(FATAL_ERROR "vis_Glowbar.so exports more than NewPlugin:\n${symbols}")
endif()
