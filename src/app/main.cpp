/*
 * Starts the desktop program with its messages shown as dialog boxes.
 */
#include "FrontDeskMain.h"
#include "gui/DialogMessages.h"

int main(int argc, char* argv[])
{
    DialogMessages messages;
    return frontDeskMain(argc, argv, messages);
}
