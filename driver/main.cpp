/*
 * Passes the result of RunProgram to ExitProgram as the exit status.
 */
#include "core/fatal.h"
#include "driver/startup.h"

int main(int argc, char** argv) {
    ExitProgram(RunProgram(argc, argv));
}
