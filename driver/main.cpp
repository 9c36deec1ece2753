#include "driver/fatal.h"
#include "driver/script.h"

int main(int argc, char** argv) {
    ExitProgram(RunProgram(argc, argv));
}
