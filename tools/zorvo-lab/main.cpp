// zorvo-lab: the engine's headless driver.

#include "ToolCommand.h"

int main(int argc, char** argv) {
    return zorvo::RunTool("zorvo-lab", "drives the engine headless", "version", argc, argv);
}
