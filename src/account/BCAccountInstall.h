#pragma once
// The account and settings windows install their table of operations
// (core/seams/BCAccountSeam.h) whole, once, at start-up.
void InstallAccountWindows();
