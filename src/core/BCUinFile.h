#pragma once
// The .uin contact file: a small text file naming one user, read to add him
// to the list, open a message to him or a chat request, and the owner's own
// file, written for others to add him.
#include <cstddef>

// The most of a contact file that is read: it is a few short lines, and
// anything past this is no part of one.
constexpr std::size_t kUinFileReadMax = 64 * 1024;

// 1 when the file was acted on, 0 when it was refused (the reason goes to
// standard error with the file's name). Only a regular file is read, and
// only its first kUinFileReadMax bytes.
int ReadUinFile(const char* fileName, int bringToFront);
// Nonzero when the owner's own file was written; 0 when "UIN Dir" is not
// set or the file could not be written.
int WriteUinFile();
