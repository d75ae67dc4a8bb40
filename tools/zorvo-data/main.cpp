// zorvo-data: builds the data folder (keyboards, language databases, configuration) from our
// own sources, and dumps data files back into text.

#include "ToolCommand.h"

int main(int argc, char** argv) {
    return zorvo::RunTool("zorvo-data",
                          "builds the data folder from our own sources and dumps data files",
                          nullptr, argc, argv);
}
