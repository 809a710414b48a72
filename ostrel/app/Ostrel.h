#pragma once
// The installation remover. After an uninstall Setup starts it, without arguments, from the uninstaller
// folder "Kalvor" and ends. It deletes what Setup left there, then hands the rest to a temporary copy of
// itself: the copy waits until this first process has ended, deletes its program file and the entry
// file, and removes the folder when it is empty.
//
// It works only in an uninstaller folder: a folder named "Kalvor" (not a link) that holds the entry file
// "Kalvor.uninstall" which Setup wrote. Elsewhere it deletes nothing. Only fixed names are unlinked,
// nothing is removed recursively and no link is followed. It shows nothing and says nothing; every
// failure is silent, and it always ends with 0.

// The program's entry. No arguments: the first process. Exactly two (a process handle number and the
// first process's program path): the copy. Any other command line ends at once.
int OstrelMain(int argc, const char* const* argv);

// start true: copies this program to a new temporary file and starts that copy with a handle of this
// process and this program's path. start false (as the copy): waits for the process behind argv[1] to
// end, then deletes argv[2] when it is the program file "ostrel" of an uninstaller folder.
void HandOffDeletion(bool start, int argc, const char* const* argv);
