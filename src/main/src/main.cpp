/*
 * Enters the program by passing the arguments to shell_main and returning its status.
 */
#include "shell/shell_main.h"

int main(int argc, char** argv) { return shell::shell_main(argc, argv); }
