/*
 * Hands the command line on unchanged; OstrelMain's result becomes the exit code.
 */
#include "ostrel/app/Ostrel.h"

int main(int argc, char** argv)
{
    return OstrelMain(argc, argv);
}
