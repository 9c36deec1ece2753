/*
 * Creates the Script object before main, so RunProgram can dereference TheScript.
 */
#include "driver/script.h"

Script* TheScript = new Script;
